/*
 * Checks scene objects from construction to destruction: when component callbacks run, what weak
 * handles, component lookups, transforms and path searches answer, and how copies and templates
 * are made. Recorder components write entries such as "a.create" to a log shared through the
 * fixture. A test acts, advances the engine with frames(), then compares take(), which hands over
 * the entries gathered since the last call and empties the log. Where the result of take() is
 * dropped, it clears set-up entries, so its place in the test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include "core_fixture.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

using namespace eng;
using namespace core_test;

namespace {

// The usual manager shape: a static instance set on creation, cleared on destruction.
class Manager : public Component {
    VS_COMPONENT(Manager)
    static Manager* instance;
    void onCreate() override { instance = this; }
    void onDestroy() override {
        // The comparison matters when two managers overlap: if a newer one has already taken the
        // slot, destroying the older one must not clear the newer one's pointer.
        if (instance == this) instance = nullptr;
    }
};
Manager* Manager::instance = nullptr;

// Holds handles that instantiate has to point at the copy.
class Linker : public Component {
    VS_COMPONENT(Linker)
    int hitPoints = 0;
    Ref<SceneObject> part;     // inside the copied tree
    Ref<SceneObject> outside;  // elsewhere: stays
    std::vector<Ref<Recorder>> recorders;
    Vector3 positionAtCreate;
    // Stores the world position seen at wake-up, so a test can tell whether a copy was placed
    // before or after onCreate ran.
    void onCreate() override { positionAtCreate = transform().position(); }
    // Called on the copy, whose handles still point into the source tree at this moment. Each
    // handle passed to the map is redirected to the matching copied object; outside is left out on
    // purpose, so it keeps its original target.
    void onCloned(const CloneMap& map) override {
        map.remap(part);
        map.remap(recorders);
    }
};

// The tolerance is an absolute distance, not a relative one, so tests with larger values, such as
// angles in degrees, pass a wider eps.
bool near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    return Vector3::distance(a, b) < eps;
}

}  // namespace

using SceneObjectTest = CoreTest;

// ---- lifecycle ----

TEST_F(SceneObjectTest, ConstructionScopeWakesEverythingInCallOrderWhenItCloses) {
    // While the scope is open, components are added but no callback runs. This lets a whole tree
    // be built before any onCreate can look at it.
    engine.beginConstruction();
    SceneObject* a = SceneObject::create("a");
    a->addComponent<Recorder>("a");
    SceneObject* b = SceneObject::create("b", a);
    b->addComponent<Recorder>("b");
    auto* c = a->addComponent<Recorder>("c");
    c->setEnabled(false);  // created, but neither enabled nor started
    EXPECT_TRUE(log.empty());
    engine.endConstruction();
    // The order is that of the addComponent calls, not of the hierarchy: c sits on object a but
    // was added last, so it wakes after b. Each component gets create and enable together before
    // the next one is touched.
    EXPECT_EQ(take(), (Calls{"a.create", "a.enable", "b.create", "b.enable", "c.create"}));
    frames();
    // Each phase finishes for all components before the next begins: starts, then frame callbacks,
    // then late callbacks. The disabled c takes part in none of them.
    EXPECT_EQ(take(), (Calls{"a.start", "b.start", "a.frame", "b.frame", "a.late", "b.late"}));
    // Enabling calls onEnable at once, but the start is still owed and comes at the beginning of
    // the next frame, ahead of every frame callback.
    c->setEnabled(true);
    EXPECT_EQ(take(), (Calls{"c.enable"}));
    frames();
    EXPECT_EQ(take(), (Calls{"c.start", "a.frame", "b.frame", "c.frame", "a.late", "b.late", "c.late"}));
}

TEST_F(SceneObjectTest, ComponentAddedMidFrameStartsBeforeItsFirstFrame) {
    SceneObject* o = SceneObject::create("o");
    auto* spawner = o->addComponent<Recorder>("s");
    spawner->atFrame = [&](Recorder& self) {
        // The frame check keeps the callback from adding another component on every later frame;
        // the first frame runs with a count of 1.
        if (Time::frameCount() == 1) self.gameObject()->addComponent<Recorder>("late");
    };
    frames();
    // Woken at once, but no frame callbacks until it has started next frame.
    EXPECT_EQ(take(),
              (Calls{"s.create", "s.enable", "s.start", "s.frame", "late.create", "late.enable", "s.late"}));
    frames();
    EXPECT_EQ(take(), (Calls{"late.start", "s.frame", "late.frame", "s.late", "late.late"}));
}

TEST_F(SceneObjectTest, InactiveObjectsWakeWhenTheirHierarchyBecomesActive) {
    SceneObject* parent = SceneObject::create("parent");
    // The parent is switched off before the child exists, so the child's component is added under
    // an inactive hierarchy and even its onCreate is held back, unlike a disabled component on an
    // active object.
    parent->setActive(false);
    SceneObject* child = SceneObject::create("child", parent);
    child->addComponent<Recorder>("c");
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    frames();
    EXPECT_TRUE(log.empty());
    parent->setActive(true);
    EXPECT_EQ(take(), (Calls{"c.create", "c.enable"}));
    // Moving under an inactive parent disables; moving back enables.
    SceneObject* hidden = SceneObject::create("hidden");
    hidden->setActive(false);
    // Create does not appear again after this: a component is created once, and later changes of
    // activity give just disable and enable. Both moves act at once, without a frame in between.
    child->transform().setParent(&hidden->transform());
    child->transform().setParent(nullptr);
    EXPECT_EQ(take(), (Calls{"c.disable", "c.enable"}));
}

TEST_F(SceneObjectTest, DestructionWaitsForTheEndOfTheFrameAndTakesChildren) {
    SceneObject* parent = SceneObject::create("parent");
    auto* p = parent->addComponent<Recorder>("p");
    SceneObject* child = SceneObject::create("child", parent);
    auto* c = child->addComponent<Recorder>("c");
    // Weak handles are taken while everything is alive, because the raw pointers p, c and child
    // must not be followed once the frame has ended.
    Ref<Recorder> pRef(p), cRef(c);
    Ref<SceneObject> childRef(child);
    frames();
    take();
    p->atFrame = [&](Recorder& self) {
        self.gameObject()->destroy();
        EXPECT_TRUE(cRef);  // still there for the rest of the frame
    };
    frames();
    // The late callbacks still run for both objects, since destroy() just marks the tree. The
    // parent's components then go before the child's, and each gets disable followed directly by
    // destroy.
    EXPECT_EQ(take(), (Calls{"p.frame", "c.frame", "p.late", "c.late", "p.disable", "p.destroy", "c.disable",
                             "c.destroy"}));
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(cRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(pRef.get(), nullptr);
    EXPECT_EQ(SceneObject::find("child"), nullptr);
}

TEST_F(SceneObjectTest, DelayedDestructionCountsGameTime) {
    SceneObject* o = SceneObject::create("o");
    Ref<SceneObject> ref(o);
    Time::setTimeScale(0.5f);
    o->destroy(1.0f);
    // At half speed, one second of game time takes two seconds of frames. With a step of 1/60 s,
    // 119 frames add up to 119/120 s, just short of the delay, and two more give 121/120 s, just
    // past it. Testing one frame either side leaves room for rounding.
    frames(119);
    EXPECT_TRUE(ref);
    frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(SceneObjectTest, ComponentDestroyingItselfLeavesTheRestOfItsObject) {
    SceneObject* o = SceneObject::create("o");
    auto* keep = o->addComponent<Recorder>("keep");
    auto* gone = o->addComponent<Recorder>("gone");
    frames();
    take();
    // Destroying a component, like destroying an object, is put off to the end of the frame, which
    // is why gone.late is still logged below.
    gone->atFrame = [](Recorder& self) { destroy(&self); };
    frames();
    EXPECT_EQ(take(),
              (Calls{"keep.frame", "gone.frame", "keep.late", "gone.late", "gone.disable", "gone.destroy"}));
    // Both recorders have the same type, so this lookup, the size and the live count together show
    // that the right one was removed from the object and from the engine.
    EXPECT_EQ(o->getComponent<Recorder>(), keep);
    EXPECT_EQ(o->components().size(), 1u);
    EXPECT_EQ(engine.liveComponentCount(), 1u);
    frames();
    EXPECT_EQ(take(), (Calls{"keep.frame", "keep.late"}));
}

TEST_F(SceneObjectTest, ImmediateDestructionInsideCallbackLoopsIsSafe) {
    // A frame callback destroying an object whose turn has not come yet.
    SceneObject* a = SceneObject::create("a");
    SceneObject* b = SceneObject::create("b");
    // The lambda captures the variable b by reference and clears it after use, because this
    // callback runs again in the second half of the test, when the object no longer exists.
    a->addComponent<Recorder>("a")->atFrame = [&](Recorder&) {
        if (b) b->destroyImmediate();
        b = nullptr;
    };
    b->addComponent<Recorder>("b");
    frames();
    // b had started but its frame turn had not come. Neither b.frame nor b.late appears, so the
    // loop has to cope with entries vanishing from the list it is walking.
    EXPECT_EQ(take(), (Calls{"a.create", "a.enable", "b.create", "b.enable", "a.start", "b.start", "a.frame",
                             "b.disable", "b.destroy", "a.late"}));
    // A start callback destroying a component that is also waiting to start.
    SceneObject* c = SceneObject::create("c");
    SceneObject* d = SceneObject::create("d");
    // No guard is needed here as there was for b, because a start callback runs once. The capture
    // is by reference, and d is not touched again after this.
    c->addComponent<Recorder>("c")->atStart = [&](Recorder&) { d->destroyImmediate(); };
    d->addComponent<Recorder>("d");
    take();
    frames();
    // d is disabled and destroyed without ever starting, so the queue of pending starts must drop
    // it. The recorder a from the first half is still alive and supplies its own entries.
    EXPECT_EQ(take(), (Calls{"c.start", "d.disable", "d.destroy", "a.frame", "c.frame", "a.late", "c.late"}));
}

TEST_F(SceneObjectTest, ObjectsJoiningAnObjectBeingDestroyedGoWithIt) {
    SceneObject* keeper = SceneObject::create("keeper");
    keeper->addComponent<Recorder>("keeper");
    SceneObject* o = SceneObject::create("o");
    // This runs in the middle of o's destruction, at the end of the frame, when the set of objects
    // to remove has already been acted on. Anything attached to o now has to be picked up as well,
    // or it would outlive its parent.
    o->addComponent<Recorder>("o")->atDestroy = [keeper](Recorder& self) {
        // A new child never wakes; a live object moved in is switched off.
        SceneObject::create("spawned", self.gameObject())->addComponent<Recorder>("spawned");
        keeper->transform().setParent(&self.gameObject()->transform());
    };
    frames();
    take();
    o->destroy();
    frames(3);  // neither is run (nor touched) afterwards
    // The spawned component leaves no entry at all, and keeper, which was running, gets a single
    // disable. The two extra frames would log more entries if either were still in an update list.
    EXPECT_EQ(take(), (Calls{"keeper.frame", "o.frame", "keeper.late", "o.late", "o.disable", "o.destroy",
                             "keeper.disable"}));
    EXPECT_EQ(engine.liveComponentCount(), 0u);
}

TEST_F(SceneObjectTest, ManagerInstanceIsClearedWithItsOwner) {
    SceneObject* o = SceneObject::create("managers");
    auto* m = o->addComponent<Manager>();
    EXPECT_EQ(Manager::instance, m);
    o->destroy();
    // destroy() is deferred, so the instance stays usable until the frame ends.
    EXPECT_EQ(Manager::instance, m);
    frames();
    EXPECT_EQ(Manager::instance, nullptr);
    {
        // SceneObject::create takes no engine argument, yet the manager made here dies with this
        // inner engine, so creation goes to the newer engine while it exists. The block's end
        // triggers the shutdown, and no frame is needed.
        Engine other;  // shutting an engine down destroys what is left
        SceneObject::create("m")->addComponent<Manager>();
        EXPECT_NE(Manager::instance, nullptr);
    }
    EXPECT_EQ(Manager::instance, nullptr);
}

TEST_F(SceneObjectTest, WeakHandles) {
    SceneObject* o = SceneObject::create("o");
    auto* r = o->addComponent<Recorder>();
    Ref<Recorder> ref(r);
    // The base handle has to follow the same object as ref: it is checked again after the
    // destruction, where it must turn false along with the original and the copy.
    Ref<Component> base(ref);  // converts to a base handle
    Ref<Recorder> copy = ref;
    EXPECT_TRUE(base);
    EXPECT_EQ(base.get(), r);
    EXPECT_TRUE(copy == r);
    EXPECT_EQ(ref->id, "r");
    destroy(r);
    frames();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(base);
    EXPECT_FALSE(copy);
    // A dead handle still holds the old address, although get() and the bool test treat it as
    // empty. The address may be compared or used as a key but never followed.
    EXPECT_EQ(copy.rawPointer(), r);  // kept for remapping only
    Ref<Recorder> none;
    EXPECT_FALSE(none);
    // Equality works on what the handles resolve to, so a handle whose target died equals one that
    // was never set, even though their raw pointers differ.
    EXPECT_TRUE(none == ref);  // both unset
}

// ---- component lookups ----

// Something a component may also be, reached by a cross-cast with an offset.
struct Tagged {
    // Tagged does not derive from Component, so a lookup can reach it only through the run-time
    // type of the whole object.
    virtual ~Tagged() = default;
    virtual int tag() const = 0;
};
class Part : public Component {
    VS_COMPONENT(Part)
};
// Tagged is the second base, so a Tagged pointer into an Armour normally has a different address
// from the Armour pointer. A lookup that remembered just "matches" and reused the component's
// address would return a wrong pointer.
class Armour : public Part, public Tagged {
    VS_COMPONENT(Armour)
  public:
    int tag() const override { return 7; }
};
// Many classes, so lookups of one type meet more classes than it keeps.
template <int N>
class Filler : public Component {
    VS_COMPONENT(Filler)
};
// The fold over the comma operator adds Filler<0>, Filler<1> and so on from left to right, each a
// distinct class, so the component being looked for ends up behind all of them.
template <int... N>
void addFillers(SceneObject* o, std::integer_sequence<int, N...>) {
    (o->addComponent<Filler<N>>(), ...);
}

TEST_F(SceneObjectTest, ComponentLookupsFindSubclassesAndMixedInTypesEveryTime) {
    SceneObject* plain = SceneObject::create("plain");
    addFillers(plain, std::make_integer_sequence<int, 24>{});
    Part* part = plain->addComponent<Part>();
    SceneObject* armoured = SceneObject::create("armoured");
    addFillers(armoured, std::make_integer_sequence<int, 24>{});
    Armour* armour = armoured->addComponent<Armour>();
    SceneObject* lone = SceneObject::create("lone");
    Armour* own = lone->addComponent<Armour>();
    // Later rounds repeat the same questions after other classes have been asked about, so a
    // remembered answer, including a remembered miss, must agree with a fresh one.
    for (int round = 0; round < 3; ++round) {
        Tagged* mine = lone->getComponent<Tagged>();
        ASSERT_EQ(mine, static_cast<Tagged*>(own));
        EXPECT_EQ(mine->tag(), 7);
        EXPECT_EQ(plain->getComponent<Part>(), part);
        EXPECT_EQ(plain->getComponent<Tagged>(), nullptr);
        EXPECT_EQ(plain->getComponent<Armour>(), nullptr);
        EXPECT_EQ(armoured->getComponent<Part>(), armour);  // a subclass counts
        Tagged* tagged = armoured->getComponent<Tagged>();
        ASSERT_EQ(tagged, static_cast<Tagged*>(armour));
        EXPECT_EQ(tagged->tag(), 7);
        EXPECT_EQ(armoured->getComponent<Filler<3>>(), armoured->getComponents<Filler<3>>().front());
        // 24 fillers and one Part make 25: the search includes the object itself, and asking for
        // the base class matches every component.
        EXPECT_EQ(plain->getComponentsInChildren<Component>().size(), 25u);
    }
}

// ---- transforms ----

TEST_F(SceneObjectTest, WorldAndLocalPlacementThroughParents) {
    SceneObject* root = SceneObject::create("root");
    root->transform().setLocalPosition({10, 0, 0});
    root->transform().setLocalRotation(Quaternion::euler(0, 90, 0));
    root->transform().setLocalScale({2, 2, 2});
    SceneObject* child = SceneObject::create("child", root);
    child->transform().setLocalPosition({0, 0, 1});
    // Forward of a quarter turn about y is +x; scaled by 2.
    EXPECT_TRUE(near(child->transform().position(), {12, 0, 0}));
    // Setting a world position works backwards through the root: (10, 4, -6) minus (10, 0, 0) is
    // (0, 4, -6), undoing the quarter turn gives (6, 4, 0), and dividing by the scale of 2 gives
    // the local (3, 2, 0).
    child->transform().setPosition({10, 4, -6});
    EXPECT_TRUE(near(child->transform().localPosition(), {3, 2, 0}));
    EXPECT_TRUE(near(child->transform().position(), {10, 4, -6}));
    // The root already turns by 90 degrees about y, so a world rotation of 180 leaves 90 as the
    // local part.
    child->transform().setRotation(Quaternion::euler(0, 180, 0));
    EXPECT_TRUE(near(child->transform().localEulerAngles(), {0, 90, 0}, 1e-3f));
    EXPECT_TRUE(near(child->transform().forward(), {0, 0, -1}));
    EXPECT_TRUE(near(child->transform().lossyScale(), {2, 2, 2}));
    for (Vector3 p : {Vector3{1, 2, 3}, Vector3{-5, 0.5f, 8}}) {
        EXPECT_TRUE(near(child->transform().transformPoint(child->transform().inverseTransformPoint(p)), p));
        // The matrix inverse and the transform's own inverse are separate ways to the same point,
        // and here they must agree.
        EXPECT_TRUE(near(child->transform().localToWorldMatrix().inverse().multiplyPoint(p),
                         child->transform().inverseTransformPoint(p)));
    }
    // Moving the parent moves the child (cached matrices are refreshed).
    Vector3 before = child->transform().position();
    // The positions read above left the child's matrix up to date. Changing the root must mark it
    // stale, or the next read would return the old place.
    root->transform().setLocalPosition({20, 0, 0});
    EXPECT_TRUE(near(child->transform().position(), before + Vector3{10, 0, 0}));
}

TEST_F(SceneObjectTest, SetParentKeepsWorldOrLocalPlacement) {
    SceneObject* a = SceneObject::create("a");
    a->transform().setPosition({5, 0, 0});
    a->transform().setLocalRotation(Quaternion::euler(0, 90, 0));
    a->transform().setLocalScale({2, 2, 2});
    SceneObject* o = SceneObject::create("o");
    o->transform().setPosition({1, 2, 3});
    o->transform().setLocalScale({4, 4, 4});

    // Keeping the world placement means rewriting the local one: a world scale of 4 under a parent
    // scaled by 2 becomes a local scale of 2, and the rotation cancels the parent's quarter turn.
    o->transform().setParent(&a->transform());  // world placement stays
    EXPECT_TRUE(near(o->transform().position(), {1, 2, 3}));
    EXPECT_LT(Quaternion::angle(o->transform().rotation(), Quaternion::identity()), 0.01f);
    EXPECT_TRUE(near(o->transform().lossyScale(), {4, 4, 4}));
    EXPECT_TRUE(near(o->transform().localScale(), {2, 2, 2}));

    o->transform().setParent(nullptr, false);  // local placement stays
    EXPECT_EQ(o->parent(), nullptr);
    EXPECT_TRUE(near(o->transform().position(), o->transform().localPosition()));
    Vector3 local = o->transform().localPosition();
    o->transform().setParent(&a->transform(), false);
    EXPECT_TRUE(near(o->transform().localPosition(), local));
    EXPECT_TRUE(near(o->transform().position(), a->transform().transformPoint(local)));
    // A parent never goes under its own descendant.
    a->transform().setParent(&o->transform());
    EXPECT_EQ(a->parent(), nullptr);
}

// World rotation and scale (and each local matrix and local rotation's
// inverse) are kept between reads; whatever changes above a transform, they equal the plain
// fold up its parents to the last bit.
TEST_F(SceneObjectTest, WorldRotationAndScaleFollowEveryChangeAboveThem) {
    // Multiplies from the transform upwards, each parent on the left. Floating-point products
    // depend on grouping, so changing this order could alter the last bits and fail the exact
    // comparisons below.
    auto fold = [](const Transform& t) {
        Quaternion q = t.localRotation();
        Vector3 s = t.localScale();
        for (const Transform* p = t.parent(); p; p = p->parent()) {
            q = p->localRotation() * q;
            s = Vector3::scale(s, p->localScale());
        }
        return std::pair{q, s};
    };
    // A world point taken into a transform's space, undoing each parent in turn.
    std::function<Vector3(const Transform&, Vector3)> undo = [&](const Transform& t, Vector3 p) {
        // The recursion goes first to the topmost parent, so the point enters each space from the
        // outside in. A std::function is used because the lambda has to call itself.
        if (t.parent()) p = undo(*t.parent(), p);
        Vector3 v = t.localRotation().inverse() * (p - t.localPosition());
        Vector3 s = t.localScale();
        // An axis scaled to zero has no inverse, so its coordinate becomes 0 instead of infinity
        // or NaN.
        return Vector3{s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
    };
    std::function<Matrix4(const Transform&)> placement = [&](const Transform& t) {
        Matrix4 local = Matrix4::trs(t.localPosition(), t.localRotation(), t.localScale());
        return t.parent() ? placement(*t.parent()) * local : local;
    };
    const Vector3 point{4, -2, 7};
    SceneObject* a = SceneObject::create("a");
    SceneObject* b = SceneObject::create("b", a);
    SceneObject* c = SceneObject::create("c", b);
    SceneObject* d = SceneObject::create("d", c);
    SceneObject* e = SceneObject::create("e");
    int turn = 0;
    // The counter gives each call a new rotation, (7, 31, 3) for the first and (14, 62, 6) for the
    // second, so a stale cached value cannot happen to equal the right one.
    auto spin = [&](SceneObject* o) {
        ++turn;
        o->transform().setLocalRotation(Quaternion::euler(7.0f * turn, 31.0f * turn, 3.0f * turn));
    };
    for (SceneObject* o : {a, b, c, d, e}) spin(o);
    // The entries run in order and build on each other. The chain starts as a-b-c-d with e alone,
    // then splits into a-b and e-c-d, is joined as e-c-d-a-b, and ends as c-d-a-b with e alone.
    // Reordering them would change which ancestors each later turn affects.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"the root moves", [&] { a->transform().setLocalPosition({3, 1, 2}); }},
        {"the root turns", [&] { spin(a); }},
        {"a middle one turns", [&] { spin(b); }},
        {"a middle one moves", [&] { b->transform().setLocalPosition({-1, 2, 0.5f}); }},
        {"a middle one is scaled", [&] { c->transform().setLocalScale({1.5f, 0.5f, 2}); }},
        {"the leaf turns", [&] { spin(d); }},
        {"a copy of the middle is placed", [&] { c->transform().copyLocal(b->transform()); }},
        {"a subtree goes under another root", [&] { c->transform().setParent(&e->transform()); }},
        {"the new root turns", [&] { spin(e); }},
        {"the old one turns", [&] { spin(b); }},
        {"a root goes under a leaf", [&] { a->transform().setParent(&d->transform()); }},
        {"the new top turns", [&] { spin(e); }},
        {"a middle one leaves for the top", [&] { c->transform().setParent(nullptr); }},
        {"what was below it turns", [&] { spin(d); }},
        {"what it left turns", [&] { spin(a); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        for (SceneObject* o : {a, b, c, d, e}) {
            auto [q, s] = fold(o->transform());
            // Rotation is read before anything has asked for the world matrix, so this covers the
            // path taken while the matrices are still out of date after the change.
            EXPECT_EQ(o->transform().rotation(), q) << what << ": " << o->name();
            // Asked again with the world matrices clean, where the answer is kept.
            (void)o->transform().position();
            EXPECT_EQ(o->transform().rotation(), q) << what << ", placed: " << o->name();
            EXPECT_EQ(o->transform().lossyScale(), s) << what << ": " << o->name();
            EXPECT_EQ(o->transform().inverseTransformPoint(point), undo(o->transform(), point))
                << what << ": " << o->name();
            Matrix4 m = placement(o->transform());
            // memcmp compares the stored bits, so it is stricter than comparing floats: even 0 and
            // -0 would count as different.
            EXPECT_EQ(std::memcmp(o->transform().localToWorldMatrix().m, m.m, sizeof m.m), 0) << what << ": " << o->name();
        }
    }
}

TEST_F(SceneObjectTest, SiblingOrderAndLookups) {
    SceneObject* root = SceneObject::create("UI Canvas");
    SceneObject* x = SceneObject::create("x", root);
    SceneObject* y = SceneObject::create("y", root);
    SceneObject* z = SceneObject::create("z", root);
    SceneObject* deep = SceneObject::create("deep", y);
    EXPECT_EQ(y->transform().siblingIndex(), 1);
    // The order goes from x, y, z to z, x, y here, and to z, y, x once x is moved to the end.
    z->transform().setAsFirstSibling();
    EXPECT_EQ(root->transform().child(0)->owner(), z);
    x->transform().setSiblingIndex(5);  // clamped to the end
    EXPECT_EQ(root->transform().child(2)->owner(), x);
    EXPECT_EQ(root->transform().child(3), nullptr);
    EXPECT_EQ(root->transform().childCount(), 3);

    // Switching y off also hides deep from global lookups, although deep itself is still set
    // active.
    y->setActive(false);
    // Paths from an object include inactive ones; global lookups see active objects only.
    EXPECT_EQ(root->findChild("y/deep"), deep);
    EXPECT_EQ(root->transform().find("y/deep"), &deep->transform());
    EXPECT_EQ(root->findChild("y/nothing"), nullptr);
    EXPECT_EQ(root->findChild(""), nullptr);
    EXPECT_EQ(SceneObject::find("deep"), nullptr);
    EXPECT_EQ(SceneObject::find("UI Canvas/y/deep"), nullptr);
    EXPECT_EQ(SceneObject::find("UI Canvas"), root);
    y->setActive(true);
    EXPECT_EQ(SceneObject::find("deep"), deep);
    EXPECT_EQ(SceneObject::find("UI Canvas/y/deep"), deep);

    x->setTag("Player");
    deep->setTag("Player");
    EXPECT_EQ(SceneObject::findWithTag("Player"), deep);  // depth first in child order: z, y/deep, x
    EXPECT_EQ(SceneObject::findAllWithTag("Player"), (std::vector<SceneObject*>{deep, x}));
    deep->setActive(false);
    EXPECT_EQ(SceneObject::findAllWithTag("Player"), (std::vector<SceneObject*>{x}));
    EXPECT_EQ(SceneObject::findWithTag("Enemy"), nullptr);
}

// Whatever can change what a lookup by path finds moves the structure stamp,
// which lets a caller keep what it found while the stamp stands still.
TEST_F(SceneObjectTest, WhatALookupByPathFindsChangesOnlyWithTheStructureStamp) {
    // Each change is applied to a fresh tree, and each makes "part" lead to something other than
    // the first child, whether another object or a new one.
    struct Change {
        const char* name;
        std::function<void(SceneObject* root, SceneObject* first, SceneObject* second)> apply;
    };
    const std::vector<Change> changes{
        {"rename", [](SceneObject*, SceneObject* first, SceneObject*) { first->setName("gone"); }},
        {"reorder", [](SceneObject*, SceneObject*, SceneObject* second) { second->transform().setAsFirstSibling(); }},
        {"reparent", [](SceneObject*, SceneObject* first, SceneObject*) { first->transform().setParent(nullptr); }},
        {"destroy", [](SceneObject*, SceneObject* first, SceneObject*) { first->destroyImmediate(); }},
        {"new first", [](SceneObject* root, SceneObject*, SceneObject*) {
             SceneObject::create("part", root)->transform().setAsFirstSibling();
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        SceneObject* root = SceneObject::create("enemy");
        SceneObject* first = SceneObject::create("part", root);
        // Two children share the name, so the path finds whichever comes first in sibling order.
        // That is what lets a mere reorder change the answer.
        SceneObject* second = SceneObject::create("part", root);
        ASSERT_EQ(root->findChild("part"), first);
        first->setName("part");  // the same name: nothing changed
        // The stamp is read after the set-up, since creating the objects may move it as well.
        const uint64_t stamp = SceneObject::structureStamp();
        EXPECT_EQ(root->findChild("part"), first);
        c.apply(root, first, second);
        EXPECT_NE(root->findChild("part"), first);
        EXPECT_NE(SceneObject::structureStamp(), stamp);
        // In the reparent case first survives as a root of its own. It does not disturb later
        // rounds, because findChild searches below the given object only.
        root->destroyImmediate();
    }
}

// ---- instantiation ----

TEST_F(SceneObjectTest, InstantiateMakesADeepCopyAndRemapsHandlesIntoIt) {
    SceneObject* elsewhere = SceneObject::create("elsewhere");
    SceneObject* src = SceneObject::create("enemy");
    src->setTag("Enemy");
    src->setLayer(9);
    SceneObject* part = SceneObject::create("Chest", src);
    part->transform().setLocalPosition({0, 1, 0});
    SceneObject* off = SceneObject::create("off", src);
    off->setActive(false);
    auto* chestRecorder = part->addComponent<Recorder>("chest");
    auto* link = src->addComponent<Linker>();
    link->hitPoints = 40;
    // The three kinds of handle differ in what the copy should hold: part and recorders point
    // inside the source tree and must move, while outside must not.
    link->part = part;
    link->outside = elsewhere;
    link->recorders = {chestRecorder};

    SceneObject* copy = SceneObject::instantiate(src);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, src);
    EXPECT_EQ(copy->name(), "enemy");
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copy->layer(), 9);
    auto* copyLink = copy->getComponent<Linker>();
    ASSERT_NE(copyLink, nullptr);
    EXPECT_EQ(copyLink->hitPoints, 40);
    // The expected targets are looked up in the copy by name. If the remapping were skipped, this
    // handle would still point at the source's Chest.
    EXPECT_EQ(copyLink->part.get(), copy->findChild("Chest"));
    EXPECT_EQ(copyLink->outside.get(), elsewhere);
    ASSERT_EQ(copyLink->recorders.size(), 1u);
    EXPECT_EQ(copyLink->recorders[0].get(), copy->findChild("Chest")->getComponent<Recorder>());
    EXPECT_FALSE(copy->findChild("off")->activeSelf());
    EXPECT_EQ(link->part.get(), part);  // the source is untouched
    // The copy is separate: destroying the source leaves it.
    src->destroy();
    frames();
    // The handle still resolves after the source tree is gone, which would fail if it pointed into
    // the source.
    EXPECT_EQ(copyLink->part->name(), "Chest");
}

TEST_F(SceneObjectTest, InstantiateWakesTheCopyAfterItIsPlaced) {
    SceneObject* holder = SceneObject::create("holder");
    holder->transform().setPosition({0, 10, 0});
    SceneObject* src = SceneObject::create("src", holder);
    src->transform().setLocalPosition({1, 0, 0});
    src->addComponent<Linker>();

    // The given position is a world position, and onCreate must already see it. Without the
    // placement coming first, positionAtCreate would hold something other than (5, 5, 5).
    SceneObject* a = SceneObject::instantiate(src, {5, 5, 5}, Quaternion::identity());
    EXPECT_TRUE(near(a->getComponent<Linker>()->positionAtCreate, {5, 5, 5}));
    // No parent: the copy is a root where the source is in the world.
    SceneObject* b = SceneObject::instantiate(src);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_TRUE(near(b->transform().position(), {1, 10, 0}));
    // Under a parent: local placement kept, or world placement with worldPositionStays.
    SceneObject* other = SceneObject::create("other");
    other->transform().setPosition({100, 0, 0});
    // The local (1, 0, 0) is kept under a parent at (100, 0, 0), giving (101, 0, 0). With the flag
    // set, as for d, the world position (1, 10, 0) wins instead.
    SceneObject* c = SceneObject::instantiate(src, other);
    EXPECT_TRUE(near(c->transform().position(), {101, 0, 0}));
    SceneObject* d = SceneObject::instantiate(src, other, true);
    EXPECT_TRUE(near(d->transform().position(), {1, 10, 0}));
    EXPECT_EQ(SceneObject::instantiate(nullptr), nullptr);
}

TEST_F(SceneObjectTest, TemplatesNeverWakeTheirCopiesDo) {
    int builds = 0;
    // The builder runs on the first load, not at registration. The counter shows that the second
    // load returns the stored object without building again.
    Resources::registerTemplate("Prefab/Test/Crate", [&](SceneObject* root) {
        ++builds;
        root->addComponent<Recorder>("tpl");
        SceneObject::create("Lid", root)->addComponent<Recorder>("lid");
    });
    SceneObject* tpl = Resources::loadTemplate("Prefab/Test/Crate");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(Resources::loadTemplate("Prefab/Test/Crate"), tpl);
    EXPECT_EQ(builds, 1);
    // The template takes its name from the last part of its path.
    EXPECT_EQ(tpl->name(), "Crate");
    EXPECT_TRUE(tpl->isTemplate());
    EXPECT_TRUE(tpl->findChild("Lid")->isTemplate());
    EXPECT_FALSE(tpl->activeInHierarchy());
    EXPECT_EQ(SceneObject::find("Crate"), nullptr);
    frames();
    EXPECT_TRUE(log.empty());
    tpl->setActive(true);
    tpl->destroy();
    frames();
    EXPECT_TRUE(tpl->alive());  // templates are not destroyed, nor woken
    EXPECT_TRUE(log.empty());

    // The copy loses the template mark throughout, so it wakes at once, parent before child, while
    // the template stays dormant.
    SceneObject* copy = SceneObject::instantiate(tpl, {0, 0, 3}, Quaternion::identity());
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(take(), (Calls{"tpl.create", "tpl.enable", "lid.create", "lid.enable"}));
    EXPECT_EQ(Resources::loadTemplate("Prefab/Test/Missing"), nullptr);
}
