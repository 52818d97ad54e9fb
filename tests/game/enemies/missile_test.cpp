// Thrown missiles and rockets: the ballistic arc, the physics-step pace, a
// launch at the target's own point, hits on the player and the ground, and
// the pools they go back to.
#include <cmath>

#include "game/enemies/ballistic_flight.h"
#include "kit/fps_rigid_body_walker.h"
#include "tests/game/enemies/enemy_kinds_fixture.h"

namespace game::test {
namespace {

constexpr float kStep = 0.02f;

class MissileTest : public EnemyKindsTest {
  protected:
    // A shooter with a fixed damage, its launch point and a projectile taken
    // from the pools toward a target point.
    void SetUp() override {
        EnemyKindsTest::SetUp();
        pools = makeProjectilePools();
        shooter = eng::SceneObject::create("Shooter")->addComponent<EnemyBase>();
        shooter->minAp = 7;
        shooter->maxAp = 9;
        from = eng::SceneObject::create("From");
        to = eng::SceneObject::create("To");
    }
    eng::SceneObject* launch(const char* kind, const eng::Vector3& a, const eng::Vector3& b) {
        from->transform().setPosition(a);
        to->transform().setPosition(b);
        std::string k = kind;
        if (k == "rocket") return pools->AddRocket(a, &from->transform(), &to->transform(), shooter);
        if (k == "coco") return pools->AddMissileCocoZombie(a, &from->transform(), &to->transform(), shooter);
        return pools->AddMissileZombie(a, &from->transform(), &to->transform(), shooter);
    }
    PoolBehaviour* pools = nullptr;
    EnemyBase* shooter = nullptr;
    eng::SceneObject* from = nullptr;
    eng::SceneObject* to = nullptr;
};

TEST_F(MissileTest, TheArcTakesDistanceOverSpeedAndLandsAtTheTargetHeight) {
    BallisticFlight f;
    f.launch({0, 1, 0}, {20, 1, 0}, 10, kStep);
    EXPECT_FLOAT_EQ(f.time, 2);
    EXPECT_FLOAT_EQ(f.speed.y, 10);  // (By - Ay) / 2 + 10
    eng::Vector3 p{0, 1, 0};
    for (int i = 0; i < 100; ++i) p += f.advance(kStep);
    EXPECT_NEAR(p.x, 20, 1e-3f);
    EXPECT_NEAR(p.y, 1, 0.25f);
    // A target at the launch point: one step of flight, no NaN.
    BallisticFlight z;
    z.launch({3, 1, 3}, {3, 1, 3}, 10, kStep);
    EXPECT_FLOAT_EQ(z.time, kStep);
    eng::Vector3 d = z.advance(kStep);
    EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
}

TEST_F(MissileTest, ProjectilesFlyInThePhysicsStepAndHoldStillWhilePaused) {
    for (const char* kind : {"rocket", "missile"}) {
        eng::SceneObject* m = launch(kind, {0, 30, 0}, {40, 30, 0});
        ASSERT_NE(m, nullptr) << kind;
        eng::Time::setTimeScale(0);
        frames(30);
        EXPECT_FLOAT_EQ(m->transform().position().x, 0) << kind;
        eng::Time::setTimeScale(1);
        // One second of game time covers a quarter of the 4 s flight, at any frame rate.
        seconds(1.0f, 1.0f / 30.0f);
        EXPECT_NEAR(m->transform().position().x, 10, 0.3f) << kind;
        m->setActive(false);
    }
}

TEST_F(MissileTest, ARocketOnThePlayerDealsOneDrawAndPushesAway) {
    makePlayer({10, 0.02f, 0});
    frames(1);
    float before = player()->hitPoints;
    eng::SceneObject* r = launch("rocket", {0, 1.2f, 0}, {10, 1.2f, 0});
    int frame = 0;
    while (player()->hitPoints == before && ++frame < 120) frames(1);
    frames(1);
    // Pushed away from the blast, which came from -x, and lifted.
    eng::Vector3 push = MissileRocket::blastPush({9.4f, 1.2f, 0}, {10, 0.02f, 0});
    EXPECT_GT(push.x, 0);
    EXPECT_GT(push.y, 0);
    EXPECT_GT(rig.walker->velocity.x, 0);
    EXPECT_GT(rig.walker->velocity.y, 0);
    float lost = before - player()->hitPoints;
    EXPECT_GE(lost, 7);
    EXPECT_LE(lost, 9);
    seconds(0.5f);
    // No explosion clip: it waits nothing and is back in its pool at once.
    EXPECT_FALSE(r->activeSelf());
    EXPECT_EQ(pools->poolManager->GetPoolCount(PoolBehaviour::rocketPoolName), 1);
}

TEST_F(MissileTest, ARocketIntoTheGroundExplodesAndReturns) {
    eng::SceneObject* r = launch("rocket", {0, 2, 0}, {6, -1, 0});
    seconds(1.5f);
    EXPECT_FALSE(r->activeSelf());
    EXPECT_EQ(pools->poolManager->GetPoolCount(PoolBehaviour::rocketPoolName), 1);
}

TEST_F(MissileTest, EachMissileGoesBackToThePoolItCameFrom) {
    makePlayer({8, 0.02f, 0});
    frames(1);
    float before = player()->hitPoints;
    eng::SceneObject* a = launch("missile", {0, 1.2f, 0}, {8, 1.2f, 0});
    eng::SceneObject* b = launch("coco", {0, 1.2f, 0}, {8, 1.2f, 0});
    seconds(1.5f);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_LE(player()->hitPoints, before - 14);
    EXPECT_EQ(pools->poolManager->GetPoolCount(PoolBehaviour::missilePoolName), 1);
    EXPECT_EQ(pools->poolManager->GetPoolCount(PoolBehaviour::missileCocoPoolName), 1);
}

TEST_F(MissileTest, AMissileLivesTenSecondsEachTimeItIsTaken) {
    for (int round = 0; round < 2; ++round) {
        // Thrown straight up and far: it neither lands nor hits before its time.
        eng::SceneObject* m = launch("missile", {0, 500, 0}, {0, 700, 0});
        seconds(9.8f);
        EXPECT_TRUE(m->activeSelf()) << round;
        seconds(0.3f);
        EXPECT_FALSE(m->activeSelf()) << round;
    }
}

}  // namespace
}  // namespace game::test
