// The character capsule: gravity, ramps, steps, walls and what it reports.
#include <cmath>
#include <functional>

#include "engine/physics/character_body.h"
#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsTest;
namespace GameLayers = physics_test::GameLayers;
using physics_test::Recorder;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class CharacterTest : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        floor();
    }
    CharacterBody* character(const Vector3& pos) {
        auto* o = SceneObject::create("Player");
        o->setLayer(GameLayers::Player);
        o->transform().setPosition(pos);
        return o->addComponent<CharacterBody>();
    }
    // A ramp rising along +x at `degrees` from x = 2, 4 m wide.
    void ramp(float degrees, float length = 10) {
        float a = degrees * mathf::kDeg2Rad;
        Vector3 dir{std::cos(a), std::sin(a), 0};
        Vector3 up{-std::sin(a), std::cos(a), 0};
        auto* r = box("Ramp", Vector3{2, 0, 0} + dir * (length / 2) - up * 0.1f, {length, 0.2f, 4});
        r->transform().setEulerAngles({0, 0, degrees});
    }
    // Walks like the kit would: velocity along +x plus its own gravity, for `s` seconds.
    void walk(CharacterBody* c, const Vector3& velocity, float s, float* maxY = nullptr) {
        float fall = 0;
        for (int i = 0; i < static_cast<int>(s / kDt + 0.5f); ++i) {
            fall = c->isGrounded() ? -1.0f : fall - 9.81f * kDt;
            c->move((velocity + Vector3{0, fall, 0}) * kDt);
            engine.step(kDt);
            if (maxY) *maxY = std::max(*maxY, c->transform().position().y);
        }
    }
    Vector3 pos(CharacterBody* c) { return c->transform().position(); }
};

TEST_F(CharacterTest, FallsWithTheCallersGravityAndLands) {
    auto* c = character({0, 3, 0});
    EXPECT_FALSE(c->isGrounded());
    walk(c, {}, 1.5f);
    EXPECT_TRUE(c->isGrounded());
    EXPECT_TRUE(c->collisionFlags() & CollisionFlags::Below);
    EXPECT_NEAR(pos(c).y, 0.02f, 0.015f) << "standing a skin width above the floor";
    EXPECT_NEAR(c->groundNormal().y, 1.0f, 1e-3f);
    // A move with no gravity in it keeps it on the ground (snapping down).
    c->move({0.1f, 0, 0});
    EXPECT_TRUE(c->isGrounded());
}

TEST_F(CharacterTest, WalksUpARampWithinTheSlopeLimit) {
    ramp(30);
    auto* c = character({0, 0.05f, 0});
    walk(c, {}, 0.2f);
    float maxY = 0;
    walk(c, {3, 0, 0}, 2.5f, &maxY);
    Vector3 p = pos(c);
    ASSERT_GT(p.x, 4.0f) << "it got onto the ramp";
    EXPECT_TRUE(c->isGrounded());
    // Standing on the slope: the capsule's foot is just above the surface under its centre.
    float surface = (p.x - 2) * std::tan(30 * mathf::kDeg2Rad);
    EXPECT_NEAR(p.y, surface + 0.4f / std::cos(30 * mathf::kDeg2Rad) - 0.4f, 0.08f);
    EXPECT_NEAR(c->groundNormal().y, std::cos(30 * mathf::kDeg2Rad), 0.02f);
    // And walks back down without leaving the ground.
    walk(c, {-3, 0, 0}, 0.5f);
    EXPECT_TRUE(c->isGrounded());
    EXPECT_LT(pos(c).y, p.y - 0.5f);
}

TEST_F(CharacterTest, StopsAtSlopesSteeperThanTheLimit) {
    ramp(60);
    auto* c = character({0, 0.05f, 0});
    float maxY = 0;
    walk(c, {3, 0, 0}, 3.0f, &maxY);
    EXPECT_LT(maxY, c->stepOffset + 0.1f) << "never climbs a 60 degree slope";
    EXPECT_LT(pos(c).x, 2.5f);
    EXPECT_TRUE(c->isGrounded());
}

TEST_F(CharacterTest, StepsUpLowLedgesOnly) {
    struct Case {
        float height;
        bool climbs;
    };
    for (Case k : {Case{0.3f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(k.height);
        auto* step = box("Step", {5, k.height / 2, 0}, {4, k.height, 4});
        auto* c = character({0, 0.05f, 0});
        walk(c, {3, 0, 0}, 2.0f);
        if (k.climbs) {
            EXPECT_GT(pos(c).x, 3.5f);
            EXPECT_NEAR(pos(c).y, k.height + 0.02f, 0.03f);
        } else {
            EXPECT_LT(pos(c).x, 3.0f - 0.4f + 0.01f);
            EXPECT_NEAR(pos(c).y, 0.02f, 0.03f);
            EXPECT_TRUE(c->collisionFlags() & CollisionFlags::Sides);
        }
        EXPECT_TRUE(c->isGrounded());
        step->destroyImmediate();
        c->gameObject()->destroyImmediate();
    }
}

TEST_F(CharacterTest, ThinWallsStopItAtAnySpeed) {
    box("Wall", {3, 1.5f, 0}, {0.2f, 3, 6});  // faces at x = 2.9 and 3.1
    auto* c = character({0, 0.02f, 0});
    walk(c, {}, 0.1f);
    walk(c, {10, 0, 0}, 1.0f);
    EXPECT_LT(pos(c).x, 2.9f - 0.4f + 1e-3f);
    EXPECT_GT(pos(c).x, 2.9f - 0.4f - 0.05f);
    EXPECT_TRUE(c->collisionFlags() & CollisionFlags::Sides);
    // One huge step does not pass either.
    c->move({50, 0, 0});
    EXPECT_LT(pos(c).x, 2.9f - 0.4f + 1e-3f);
    // Sliding: moving diagonally into the wall keeps the sideways part.
    float z = pos(c).z;
    walk(c, {5, 0, 5}, 0.5f);
    EXPECT_NEAR(pos(c).z, z + 2.5f, 0.15f);
    EXPECT_LT(pos(c).x, 2.9f - 0.4f + 1e-3f);
}

TEST_F(CharacterTest, AKinematicBodyItsParentCarriedInTheWayStopsIt) {
    auto* carrier = SceneObject::create("Carrier");
    auto* wall = box("Wall", {0, 1.5f, 20}, {0.2f, 3, 6}, 0, carrier);
    body(wall)->setKinematic(true);
    auto* c = character({0, 0.02f, 0});
    walk(c, {}, 0.1f);
    carrier->transform().setPosition({3, 0, -20});  // faces at x = 2.9 and 3.1
    walk(c, {10, 0, 0}, 1.0f);
    EXPECT_LT(pos(c).x, 2.9f - 0.4f + 1e-3f);
    EXPECT_GT(pos(c).x, 2.9f - 0.4f - 0.05f);
}

TEST_F(CharacterTest, CeilingsStopAJump) {
    box("Ceiling", {0, 2.5f, 0}, {4, 0.2f, 4});  // underside at 2.4
    auto* c = character({0, 0.02f, 0});
    int flags = c->move({0, 3, 0});
    EXPECT_TRUE(flags & CollisionFlags::Above);
    EXPECT_NEAR(pos(c).y + c->height(), 2.4f - 0.02f, 0.02f);
}

TEST_F(CharacterTest, ReportsContactsAndSetsOffTriggers) {
    auto* killBox = box("KillBox", {2, 0.5f, 0}, {1, 1, 4});
    auto* killRec = killBox->addComponent<Recorder>();
    auto* zone = box("Zone", {0, 1, 3}, {2, 2, 2});
    zone->getComponent<Collider>()->setTrigger(true);
    auto* zoneRec = zone->addComponent<Recorder>();
    auto* c = character({0, 0.02f, 0});
    auto* rec = c->gameObject()->addComponent<Recorder>();
    walk(c, {3, 0, 0}, 1.0f);
    EXPECT_EQ(killRec->count("contactEnter:Player"), 1);
    EXPECT_EQ(rec->count("contactEnter:KillBox"), 1);
    EXPECT_EQ(rec->count("contactEnter:Floor"), 1);
    ASSERT_FALSE(killRec->contacts.empty());
    EXPECT_EQ(killRec->contacts.front().other, c);
    walk(c, {-3, 0, 0}, 0.5f);
    EXPECT_EQ(killRec->count("contactExit:Player"), 1);
    // Into the trigger and out again.
    walk(c, {0, 0, 3}, 1.0f);
    EXPECT_EQ(zoneRec->count("triggerEnter:Player"), 1);
    EXPECT_EQ(rec->count("triggerEnter:Zone"), 1);
    walk(c, {0, 0, 3}, 1.5f);
    EXPECT_EQ(zoneRec->count("triggerExit:Player"), 1);
    // Standing still, the floor contact stays (no flicker while not moving).
    int exits = rec->count("contactExit:Floor");
    seconds(0.5f);
    EXPECT_EQ(rec->count("contactExit:Floor"), exits);
}

TEST_F(CharacterTest, OwnCollidersNeverBlockItButOthersAndRaysSeeIt) {
    auto* c = character({0, 0.02f, 0});
    auto* gun = box("Gun", {0.3f, 1.4f, 0.3f}, {0.2f, 0.2f, 0.8f}, GameLayers::Gun, c->gameObject());
    (void)gun;
    walk(c, {3, 0, 0}, 1.0f);
    EXPECT_NEAR(pos(c).x, 3.0f, 0.1f);
    auto hit = Physics::raycast({10, 1, 0}, {-1, 0, 0}, 20, LayerMask::getMask({"Player"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, c);
    EXPECT_NEAR(hit->point.x, pos(c).x + 0.4f, 0.01f);

    // Another character is in the way.
    auto* other = character({6, 0.02f, 0});
    walk(c, {3, 0, 0}, 2.0f);
    EXPECT_LT(pos(c).x, pos(other).x - 0.8f + 0.01f);
    // Unless the pair is ignored.
    Physics::ignoreCollision(*c, *other);
    walk(c, {3, 0, 0}, 1.0f);
    EXPECT_GT(pos(c).x, pos(other).x);
}

TEST_F(CharacterTest, SimpleMoveFallsByItselfAndWalks) {
    auto* c = character({0, 2, 0});
    for (int i = 0; i < 60; ++i) {
        c->simpleMove({2, 5, 0});  // the vertical part is ignored
        engine.step(kDt);
    }
    EXPECT_TRUE(c->isGrounded());
    EXPECT_NEAR(pos(c).y, 0.02f, 0.02f);
    EXPECT_NEAR(pos(c).x, 2.0f, 0.05f);
    EXPECT_NEAR(c->velocity().x, 2.0f, 0.05f);
}

TEST_F(CharacterTest, StartingInsideGeometryPushesItOut) {
    box("Crate", {0.5f, 0.5f, 0}, {1, 1, 1});
    auto* c = character({0, 0.02f, 0});  // capsule overlaps the crate by 0.4 m
    c->move({0, -0.01f, 0});
    EXPECT_LT(pos(c).x, -0.39f);
}

// However slightly it starts inside a box, ball or capsule beside it, it is
// pushed out sideways by about that much.
TEST_F(CharacterTest, ASlightOverlapIsPushedOutToo) {
    const struct {
        const char* what;
        float overlap;
    } overlaps[] = {{"2 cm", 0.02f}, {"3 mm", 0.003f}, {"half a millimetre", 5e-4f}};
    for (const auto& o : overlaps) {
        // Each shape's side nearest the capsule's axis at x = 0.4 - overlap, level with its middle.
        auto* crate = box("Crate", {0.9f - o.overlap, 0.9f, 0}, {1, 1, 1});
        auto* ball = sphere("Ball", {0.9f - o.overlap, 0.9f, 10}, 0.5f);
        auto* post = SceneObject::create("Post");
        post->transform().setPosition({0.9f - o.overlap, 0.9f, 20});
        post->addComponent<CapsuleCollider>(0.5f, 3.0f);
        for (float z : {0.0f, 10.0f, 20.0f}) {
            auto* c = character({0, 0.02f, z});
            c->move({0, -0.001f, 0});
            EXPECT_LT(pos(c).x, -o.overlap * 0.9f) << o.what << " at z = " << z;
            EXPECT_GT(pos(c).x, -o.overlap * 1.5f - 1e-3f) << o.what << " at z = " << z;
            c->gameObject()->destroyImmediate();
        }
        crate->destroyImmediate();
        ball->destroyImmediate();
        post->destroyImmediate();
    }
}

// Standing still asks the same sweeps frame after frame; whatever changes
// about what it stands on (its place, its size, its turn) is met at once.
TEST_F(CharacterTest, StandingStillItFollowsChangesToWhatItStandsOn) {
    auto* crate = box("Crate", {0, 0.5f, 0}, {2, 1, 2});
    auto* c = character({0, 1.5f, 0});
    walk(c, {}, 1);
    ASSERT_TRUE(c->isGrounded());
    ASSERT_NEAR(pos(c).y, 1.02f, 0.015f);
    const struct {
        const char* what;
        std::function<void()> change;
        float standsAt;
    } cases[] = {
        {"lowered",
         [&] {
             crate->transform().setPosition({0, 0.4f, 0});
         },
         0.92f},
        {"made thinner",
         [&] {
             crate->getComponent<BoxCollider>()->setSize({2, 0.8f, 2});
         },
         0.82f},
        {"tilted a little",
         [&] {
             crate->transform().setEulerAngles({0, 0, 2});
         },
         0.82f},
        {"raised back",
         [&] {
             crate->transform().setEulerAngles({0, 0, 0});
             crate->transform().setPosition({0, 0.5f, 0});
         },
         0.92f},
    };
    for (const auto& k : cases) {
        walk(c, {}, 0.1f);  // the same sweeps again
        const float before = pos(c).y;
        k.change();
        walk(c, {}, 0.5f);
        EXPECT_TRUE(c->isGrounded()) << k.what;
        EXPECT_NEAR(pos(c).y, k.standsAt, 0.02f) << k.what << " (stood at " << before << ")";
    }
}

TEST_F(CharacterTest, MoveWhileInactiveDoesNothing) {
    auto* c = character({0, 1, 0});
    c->setEnabled(false);
    EXPECT_EQ(c->move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(pos(c).x, 0.0f);
    EXPECT_FALSE(logged.empty());
    c->setEnabled(true);
    c->move({1, 0, 0});
    EXPECT_NEAR(pos(c).x, 1.0f, 1e-4f);
}

}  // namespace
