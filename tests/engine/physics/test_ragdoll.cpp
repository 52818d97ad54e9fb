// Ragdolls over a small humanoid rig.
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/physics/ragdoll.h"
#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsTest;

namespace {

// Checks ragdolls end to end on a rig that humanoid() builds afresh for each test: a tree of named
// bones, to which a test adds a Ragdoll on the root. Some tests let the first engine step build
// the bodies, others call build() so they can measure or push before time passes. Bodies start
// kinematic and follow the bones, setActive(true) hands the bones to the simulation, and
// setActive(false) hands them back. Results are read from bone positions through at(), from the
// bodies themselves and from the world's body count.
class RagdollTest : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // Gives falling bodies something to land on; the body counts below show that it does not
        // count as a body itself.
        floor();
    }
    // A 1.7 m humanoid in a T pose, standing at `at`; `skip` names a bone left out.
    SceneObject* humanoid(const Vector3& at, const std::string& skip = "") {
        auto* root = SceneObject::create("Soldier");
        root->transform().setPosition(at);
        std::map<std::string, SceneObject*> made;
        // Offsets are measured from the root, not from the parent bone, so leaving a bone out does
        // not shift the ones below it. Parents must be made before their children, because looking
        // up an unknown name in the map would quietly yield a null parent.
        auto bone = [&](const std::string& name, const std::string& parent, const Vector3& p) {
            SceneObject* par = parent.empty() ? root : made[parent];
            if (name == skip) {
                made[name] = par;  // children hang from the grandparent
                return;
            }
            auto* o = SceneObject::create(name, par);
            o->transform().setPosition(at + p);
            made[name] = o;
        };
        bone("Hips", "", {0, 1.0f, 0});
        bone("Spine", "Hips", {0, 1.15f, 0});
        bone("Chest", "Spine", {0, 1.35f, 0});
        bone("Head", "Chest", {0, 1.6f, 0});
        // Left is negative x: side -1 puts LeftUpperArm at x = -0.2 and LeftHand at x = -0.74.
        for (float side : {-1.0f, 1.0f}) {
            std::string s = side < 0 ? "Left" : "Right";
            bone(s + "UpperArm", "Chest", {0.2f * side, 1.5f, 0});
            bone(s + "LowerArm", s + "UpperArm", {0.48f * side, 1.5f, 0});
            bone(s + "Hand", s + "LowerArm", {0.74f * side, 1.5f, 0});
            bone(s + "UpperLeg", "Hips", {0.1f * side, 0.95f, 0});
            bone(s + "LowerLeg", s + "UpperLeg", {0.1f * side, 0.52f, 0});
            bone(s + "Foot", s + "LowerLeg", {0.1f * side, 0.08f, 0});
        }
        return root;
    }
    // Takes a path from the root, such as "Hips/Spine/Chest". The result of findChild is used
    // unchecked, so the bone must exist under exactly that path.
    static Vector3 at(SceneObject* root, const char* bone) {
        return root->findChild(bone)->transform().position();
    }
};

TEST_F(RagdollTest, BuildsKinematicBodiesThatFollowTheAnimatedBones) {
    auto* root = humanoid({0, 0, 0});
    auto* rd = root->addComponent<Ragdoll>();
    engine.step(1 / 60.f);  // built on the first frame
    ASSERT_TRUE(rd->built());
    // The rig has 16 bones but only 12 bodies are expected, so not every bone gets one.
    EXPECT_EQ(rd->bodies().size(), 12u);
    EXPECT_EQ(world().bodyCount(), 12u);
    for (Rigidbody* rb : rd->bodies()) {
        EXPECT_TRUE(rb->isKinematic()) << rb->gameObject()->name();
        EXPECT_NE(rb->gameObject()->getComponent<Collider>(), nullptr) << rb->gameObject()->name();
    }
    float mass = 0;
    for (Rigidbody* rb : rd->bodies()) mass += rb->mass();
    EXPECT_NEAR(mass, rd->totalMass, 0.5f);

    // The bodies are hit boxes: a shot at chest height finds the chest.
    auto hit = Physics::raycast({0, 1.45f, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, rd->body("Chest"));
    // Height 0.3 is midway between the knee at 0.52 and the ankle at 0.08, and x = 0.1 is the
    // right leg.
    auto shin = Physics::raycast({0.1f, 0.3f, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(shin);
    EXPECT_EQ(shin->rigidbody, rd->body("RightLowerLeg"));

    // Moving the character (as its animation or navigation would) moves the bodies.
    seconds(0.5f);
    EXPECT_NEAR(at(root, "Hips").y, 1.0f, 1e-4f) << "kinematic: no falling";
    root->transform().setPosition({3, 0, 0});
    // No step runs between the move and this ray, so the query itself has to see the new bone
    // positions.
    auto moved = Physics::raycast({3, 1.45f, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->rigidbody, rd->body("Chest"));
}

TEST_F(RagdollTest, ActivatedItFallsInOnePieceAndComesToRest) {
    auto* root = humanoid({0, 0, 0});
    auto* rd = root->addComponent<Ragdoll>();
    ASSERT_TRUE(rd->build());
    // Lengths are taken in the standing pose, before activation, to compare with the fallen one:
    // 0.35 from chest to hips and 0.44 along the shin.
    float chestToHips = Vector3::distance(at(root, "Hips/Spine/Chest"), at(root, "Hips"));
    float shin = Vector3::distance(at(root, "Hips/LeftUpperLeg/LeftLowerLeg"),
                                   at(root, "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot"));
    rd->setActive(true);
    EXPECT_TRUE(rd->isActive());
    EXPECT_TRUE(rd->addForceAtBone("Chest", {0, 0, 60}));
    seconds(4.0f);
    Vector3 hips = at(root, "Hips");
    // The hips start at 1.0, so anything below 0.45 means the body has gone down rather than
    // crouched or stayed upright.
    EXPECT_LT(hips.y, 0.45f) << "it fell";
    EXPECT_GT(hips.z, 0.2f) << "pushed backwards by the shot";
    for (Rigidbody* rb : rd->bodies()) {
        // The small negative margin tolerates slight sinking into the floor at contacts.
        EXPECT_GT(rb->transform().position().y, -0.05f)
            << rb->gameObject()->name() << " stays above the floor";
        EXPECT_LT(rb->velocity().magnitude(), 0.3f) << rb->gameObject()->name() << " is at rest";
    }
    // The joints hold the limbs at their lengths.
    EXPECT_NEAR(Vector3::distance(at(root, "Hips/Spine/Chest"), hips), chestToHips, 0.06f);
    // Much tighter than the other two lengths, which span joints between simulated bodies and may
    // give by up to 0.06.
    EXPECT_NEAR(Vector3::distance(at(root, "Hips/LeftUpperLeg/LeftLowerLeg"),
                                  at(root, "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot")),
                shin, 1e-3f);
    // Hip joint to knee in the standing pose: 0.95 - 0.52 = 0.43.
    EXPECT_NEAR(Vector3::distance(at(root, "Hips/LeftUpperLeg/LeftLowerLeg"), at(root, "Hips/LeftUpperLeg")),
                0.43f, 0.06f);

    // Back to animation: bodies are kinematic again and stay where the bones are.
    rd->setActive(false);
    // Read after deactivation, so the check is that the fallen pose is held, not that the
    // character gets up again.
    Vector3 before = at(root, "Hips");
    seconds(0.5f);
    EXPECT_EQ(at(root, "Hips"), before);
    for (Rigidbody* rb : rd->bodies()) EXPECT_TRUE(rb->isKinematic());
}

// Written back parents before children, each limb's world pose (as kept for
// readers) is the one folded afresh from the local values up to the root, bit
// for bit, at every step of the fall.
TEST_F(RagdollTest, AFallingRagdollsKeptPosesAreTheFreshOnes) {
    auto* root = humanoid({0, 0, 0});
    auto* rd = root->addComponent<Ragdoll>();
    ASSERT_TRUE(rd->build());
    rd->setActive(true);
    rd->addForceAtBone("Chest", {0, 0, 60});
    // Recomputes a pose from local values alone, returning the matrix and writing the rotation to
    // q. Floating-point products depend on grouping, so the order of multiplication here must
    // match the engine's for the bitwise comparison to hold.
    auto fresh = [](const Transform& t, Quaternion& q) {
        std::vector<const Transform*> chain;
        for (const Transform* n = &t; n; n = n->parent()) chain.push_back(n);
        Matrix4 m = Matrix4::trs(chain.back()->localPosition(), chain.back()->localRotation(),
                                 chain.back()->localScale());
        // The chain runs from limb to root, and the root is already in m, so this visits size - 2
        // down to 0. With three nodes it multiplies in index 1, then index 0; a lone root skips
        // the loop.
        for (size_t i = chain.size() - 1; i-- > 0;) {
            const Transform* n = chain[i];
            m = m * Matrix4::trs(n->localPosition(), n->localRotation(), n->localScale());
        }
        q = t.localRotation();  // the rotation folds from the limb up
        for (const Transform* n = t.parent(); n; n = n->parent()) q = n->localRotation() * q;
        return m;
    };
    for (int frame = 0; frame < 90; ++frame) {
        engine.step(1 / 60.f);
        for (Rigidbody* rb : rd->bodies()) {
            const Transform& t = rb->transform();
            Quaternion q;
            Matrix4 m = fresh(t, q);
            // Compares bytes instead of using a tolerance, so even a last-bit difference or a zero
            // of the other sign fails.
            ASSERT_EQ(std::memcmp(&t.localToWorldMatrix(), &m, sizeof m), 0)
                << rb->gameObject()->name() << " at frame " << frame;
            Quaternion r = t.rotation();
            ASSERT_EQ(std::memcmp(&r, &q, sizeof q), 0)
                << rb->gameObject()->name() << " at frame " << frame;
            // Its parent's too: the limbs under it asked for it while it was written.
            if (const Transform* p = t.parent()) {
                // Only the parent's rotation is compared here, so the matrix is discarded.
                Quaternion pq;
                (void)fresh(*p, pq);
                Quaternion kept = p->rotation();
                ASSERT_EQ(std::memcmp(&kept, &pq, sizeof pq), 0) << rb->gameObject()->name();
            }
        }
    }
    EXPECT_LT(at(root, "Hips").y, 0.9f) << "it fell";
}

// A fallen body that has come to rest costs the step nothing: it sleeps, and
// a push wakes it again.
TEST_F(RagdollTest, ASettledRagdollFallsAsleepAndAPushWakesIt) {
    auto* root = humanoid({0, 0, 0});
    auto* rd = root->addComponent<Ragdoll>();
    ASSERT_TRUE(rd->build());
    rd->setActive(true);
    rd->addForceAtBone("Chest", {0, 0, 60});
    // True for an empty list as well, which is why build() is asserted first.
    auto allAsleep = [&] {
        for (Rigidbody* rb : rd->bodies())
            if (!rb->isSleeping()) return false;
        return true;
    };
    // Negative means not asleep yet, and also keeps the loop going. The first frame with every
    // body asleep sets it and ends the loop: frame 240 gives 4.0 s.
    float slept = -1;
    for (int frame = 0; frame < 60 * 8 && slept < 0; ++frame) {
        engine.step(1 / 60.f);
        if (allAsleep()) slept = static_cast<float>(frame) / 60.0f;
    }
    ASSERT_GE(slept, 0.0f) << "still awake after 8 s";
    EXPECT_LT(slept, 6.0f) << "about a second after it stopped rolling";
    Vector3 rest = at(root, "Hips");
    seconds(1.0f);
    EXPECT_EQ(at(root, "Hips"), rest) << "asleep, nothing moves";
    rd->addForceAtBone("Chest", {0, 40, 0});
    engine.step(1 / 60.f);
    // One awake body is enough to pass; the push need not have reached every limb after a single
    // step.
    EXPECT_FALSE(allAsleep());
}

// Pushes one limb both ways along z and checks that its joint gives in one direction and stops it
// in the other.
TEST_F(RagdollTest, KneesBendBackwardsAndElbowsForwards) {
    struct Case {
        const char* body;
        const char* end;
        float push;  // along z
        bool bends;
    };
    const Case cases[] = {
        {"LeftLowerLeg", "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot", -3, true},
        {"LeftLowerLeg", "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot", 3, false},
        {"RightLowerArm", "Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand", 3, true},
        {"RightLowerArm", "Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand", -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + (c.push > 0 ? " pushed forwards" : " pushed backwards"));
        auto* root = humanoid({0, 0, 0});
        auto* rd = root->addComponent<Ragdoll>();
        ASSERT_TRUE(rd->build());
        Rigidbody* limb = rd->body(c.body);
        // setActive is not called, so the other bodies stay kinematic and anchor the joint.
        limb->setKinematic(false);  // only this part swings; the rest holds still
        // Without gravity the push alone decides the swing; otherwise the outstretched forearm
        // would also drop.
        limb->setUseGravity(false);
        limb->addForce({0, 0, c.push}, ForceMode::VelocityChange);
        seconds(0.3f);
        // The limb's end starts at z = 0, so its z is the swing itself. The forearm is 0.26 long,
        // so passing 0.2 takes a bend of about 50 degrees, while the 0.44 shin needs about 27.
        float z = at(root, c.end).z;
        if (c.bends)
            EXPECT_GT(std::fabs(z), 0.2f);
        else
            EXPECT_LT(std::fabs(z), 0.1f);
        // Each case builds its rig at the same spot, so the old one must be gone before the next
        // begins.
        root->destroyImmediate();
    }
}

TEST_F(RagdollTest, MissingBonesAreSkippedAndExistingCollidersKept) {
    auto* root = humanoid({0, 0, 0}, "Spine");
    // With the spine left out, the chest is parented to the hips, which shortens the path.
    SceneObject* headBone = root->findChild("Hips/Chest/Head");
    ASSERT_NE(headBone, nullptr);
    // Added before build(), so the ragdoll finds a collider already on the head and must adopt it
    // instead of adding a second.
    auto* hitBox = headBone->addComponent<BoxCollider>(Vector3{0.25f, 0.3f, 0.25f}, Vector3{0, 0.12f, 0});
    auto* rd = root->addComponent<Ragdoll>();
    ASSERT_TRUE(rd->build());
    EXPECT_EQ(rd->bodies().size(), 11u);
    EXPECT_EQ(rd->body("Spine"), nullptr);
    EXPECT_EQ(headBone->getComponents<Collider>().size(), 1u) << "the head's own hit box is used";
    EXPECT_EQ(hitBox->attachedRigidbody(), rd->body("Head"));
    bool warned = false;
    for (auto& l : logged) warned |= l.find("Spine") != std::string::npos;
    EXPECT_TRUE(warned);
    // The chest hangs from the hips directly.
    rd->setActive(true);
    seconds(3.0f);
    // 0.35 is the standing distance, 1.35 - 1.0, now held by a joint that bridges the missing
    // spine.
    EXPECT_NEAR(Vector3::distance(at(root, "Hips/Chest"), at(root, "Hips")), 0.35f, 0.06f);
    EXPECT_FALSE(rd->addForceAtBone("Tail", {1, 0, 0}));
}

TEST_F(RagdollTest, ABodyWithoutBonesBuildsNothing) {
    auto* crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto* rd = crate->addComponent<Ragdoll>();
    EXPECT_FALSE(rd->build());
    // Activating after a failed build must leave the body list empty.
    rd->setActive(true);  // harmless
    EXPECT_TRUE(rd->bodies().empty());
    EXPECT_FALSE(logged.empty());
}

TEST_F(RagdollTest, CopiesOfARiggedTemplateGetRagdollsOfTheirOwn) {
    auto* rig = humanoid({0, 0, 0});
    rig->addComponent<Ragdoll>();
    // The template is built before it is copied, so the copy is made from a rig that already
    // carries its bodies.
    engine.step(1 / 60.f);
    auto* copy = SceneObject::instantiate(rig, Vector3{4, 0, 0}, Quaternion::identity());
    engine.step(1 / 60.f);
    auto* rd = copy->getComponent<Ragdoll>();
    ASSERT_TRUE(rd->built());
    EXPECT_EQ(rd->bodies().size(), 12u);
    // Twelve for each rig: the copy neither shares the template's bodies nor ends up with a second
    // set.
    EXPECT_EQ(world().bodyCount(), 24u);
    rd->setActive(true);
    seconds(2.0f);
    EXPECT_LT(at(copy, "Hips").y, 0.45f);
    EXPECT_NEAR(at(rig, "Hips").y, 1.0f, 1e-4f) << "the original still stands";
    copy->destroyImmediate();
    rig->destroyImmediate();
    EXPECT_EQ(world().bodyCount(), 0u);
    // Steps the world once more after both rigs are destroyed, to show that it runs on without
    // them.
    seconds(0.1f);
}

}  // namespace
