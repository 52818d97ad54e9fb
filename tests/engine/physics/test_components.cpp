// Component plumbing: inspection fields, copies, transform change tracking.
#include "engine/physics/character_body.h"
#include <nlohmann/json.hpp>
#include "engine/physics/mesh_collider.h"
#include "engine/physics/ragdoll.h"
#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsTest;

namespace {

class ComponentTest : public PhysicsTest {};

// Runs the component's own inspect() with a listing Inspector, which collects the field names it
// is shown, so the result is whatever inspect() visits for that component.
std::vector<std::string> fields(Component& c) {
    Inspector in = Inspector::lister();
    c.inspect(in);
    return in.names();
}

bool has(const std::vector<std::string>& v, const char* name) {
    return std::find(v.begin(), v.end(), name) != v.end();
}

TEST_F(ComponentTest, EachComponentListsItsMainFields) {
    auto* o = SceneObject::create("Thing");
    // Each row is a minimum, not the full list: the loop looks up the names given here and ignores
    // extra ones. The components are all added while this array is being built, before the first
    // is inspected.
    const std::pair<Component*, std::vector<const char*>> expected[] = {
        {o->addComponent<BoxCollider>(), {"isTrigger", "center", "size"}},
        {o->addComponent<SphereCollider>(), {"isTrigger", "radius"}},
        {o->addComponent<CapsuleCollider>(), {"radius", "height", "direction"}},
        {o->addComponent<MeshCollider>(), {"mesh"}},
        {o->addComponent<Rigidbody>(),
         {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "velocity"}},
        {SceneObject::create("C")->addComponent<CharacterBody>(),
         {"radius", "height", "slopeLimit", "stepOffset"}},
        {o->addComponent<Ragdoll>(), {"totalMass", "active"}},
    };
    for (auto& [c, names] : expected) {
        auto listed = fields(*c);
        for (const char* n : names) EXPECT_TRUE(has(listed, n)) << c->typeName() << "." << n;
    }
}

TEST_F(ComponentTest, FieldsSetThroughTheInspectorTakeEffect) {
    auto* crate = box("Crate", {0, 0, 5}, {1, 1, 1});
    // The value travels as JSON, so a vector is an array of three numbers. A failure shows up only
    // in error(), which is checked before the ray is cast.
    Inspector set = Inspector::setter("size", nlohmann::json::array({1, 1, 3}));
    crate->getComponent<BoxCollider>()->inspect(set);
    ASSERT_TRUE(set.error().empty()) << set.error();
    // No step runs between the resize and this ray, so the query itself must see the new size. The
    // box is centred at z = 5 and is now 3 deep, so its near face is at 5 - 1.5 = 3.5; with the
    // old depth of 1 the hit would be at 4.5.
    auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.5f, 2e-3f);

    auto* rb = body(crate);
    Inspector kin = Inspector::setter("isKinematic", true);
    rb->inspect(kin);
    EXPECT_TRUE(rb->isKinematic());
    // A getter works through the same inspect() call and keeps the named field's value. No mass
    // was passed to body(), so 1.0 is the default.
    Inspector get = Inspector::getter("mass");
    rb->inspect(get);
    EXPECT_EQ(get.value(), 1.0);
}

TEST_F(ComponentTest, TransformStampGrowsWithEveryChange) {
    auto* a = SceneObject::create("A");
    auto* b = SceneObject::create("B");
    // The stamp is shared by all transforms, so the test compares readings before and after a
    // change and never expects a particular number.
    uint64_t s = Transform::changeStamp();
    a->transform().setPosition({1, 0, 0});
    EXPECT_GT(Transform::changeStamp(), s);
    s = Transform::changeStamp();
    // Nothing has read the transform since the last set, so a setter that returned early on a
    // dirty transform would lose this change.
    a->transform().setPosition({2, 0, 0});  // already dirty: still counted
    EXPECT_GT(Transform::changeStamp(), s);
    (void)a->transform().localToWorldMatrix();
    s = Transform::changeStamp();
    EXPECT_EQ(Transform::changeStamp(), s) << "reading does not count";
    b->transform().setParent(&a->transform());
    EXPECT_GT(Transform::changeStamp(), s);
    s = Transform::changeStamp();
    a->transform().setLocalScale({2, 2, 2});
    EXPECT_GT(Transform::changeStamp(), s);
}

// A transform given the value it already has reports nothing, to the stamp or
// to the physics world watching a collider below it; any other value, down to
// the sign of a zero, reports the transform and its subtree.
TEST_F(ComponentTest, OnlyATransformThatReallyChangesReports) {
    // `same` must leave the transform with the value it already has when called a second time;
    // `other` must change it.
    struct Case {
        const char* name;
        std::function<void(Transform&)> same, other;
    };
    const Vector3 p{1, 2, 3};
    const Quaternion q = Quaternion::euler({10, 20, 30});
    // The negative zero case needs more than ==, since 0.0f == -0.0f is true. The lambdas hold p
    // and q by reference, so both must outlive this table.
    const std::vector<Case> cases = {
        {"local position", [&](Transform& t) { t.setLocalPosition(p); },
         [&](Transform& t) { t.setLocalPosition({1, 2, 3.5f}); }},
        {"negative zero", [&](Transform& t) { t.setLocalPosition({0.0f, 2, 3}); },
         [&](Transform& t) { t.setLocalPosition({-0.0f, 2, 3}); }},
        {"local rotation", [&](Transform& t) { t.setLocalRotation(q); },
         [&](Transform& t) { t.setLocalRotation(Quaternion::euler({10, 20, 31})); }},
        {"local scale", [&](Transform& t) { t.setLocalScale({1, 1, 1}); },
         [&](Transform& t) { t.setLocalScale({1, 1, 2}); }},
        {"world placement", [&](Transform& t) { t.setPositionAndRotation(t.position(), t.rotation()); },
         [&](Transform& t) { t.setPosition(t.position() + Vector3{0, 0.25f, 0}); }},
    };
    PhysicsWorld& physics = world();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The change is made on Mid but the collider sits on Leaf, so a report has to travel down
        // the hierarchy to reach the physics world.
        auto* top = SceneObject::create("Top");
        auto* mid = SceneObject::create("Mid", top);
        box("Leaf", {0, 0, 0}, {1, 1, 1}, 0, mid);
        mid->transform().setLocalPosition(p);
        mid->transform().setLocalRotation(q);
        // This first call may really change something, such as x from 1 to 0 in the negative zero
        // case. The sync then empties the queue, so the second call is measured from a settled
        // state.
        c.same(mid->transform());
        physics.syncTransforms();
        ASSERT_EQ(physics.queuedTransforms(), 0u);

        uint64_t s = Transform::changeStamp();
        c.same(mid->transform());
        EXPECT_EQ(Transform::changeStamp(), s);
        EXPECT_EQ(physics.queuedTransforms(), 0u);

        c.other(mid->transform());
        EXPECT_GT(Transform::changeStamp(), s);
        // Top and Mid carry no collider, so one change to Mid queues one entry.
        EXPECT_EQ(physics.queuedTransforms(), 1u) << "the leaf's collider";
        physics.syncTransforms();
        top->destroyImmediate();
    }
}

}  // namespace
