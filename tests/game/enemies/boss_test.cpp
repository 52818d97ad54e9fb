// The armed boss (retreat, strafe, sight, random wander points) and its
// supply skill (thresholds, crates, a dead boss stays dead).
#include "tests/game/enemies/enemy_kinds_fixture.h"

namespace game::test {
namespace {

class BossTest : public EnemyKindsTest {
  protected:
    EnemyBoss* boss(float hitPoints, const eng::Vector3& playerAt = {0, 0.02f, 10}) {
        makePlayer(playerAt);
        return spawn<EnemyBoss>(bossTemplate(), {0, 0, 0}, hitPoints);
    }
    SkillSupply* supply(EnemyBoss* b) { return b->gameObject()->getComponent<SkillSupply>(); }
};

TEST_F(BossTest, HeavyDamageStartsARetreatThatLastsItsOwnTimeAndClearsTheCount) {
    EnemyBoss* b = boss(4000);
    EXPECT_FLOAT_EQ(b->damageRun, 2000);
    b->state = EnemyState::FIRE;
    frames(1);
    ASSERT_EQ(b->state, EnemyState::FIRE);
    b->damageTotal = 2000;
    frames(2);
    EXPECT_EQ(b->state, EnemyState::FIRE);  // not more than half yet
    b->damageTotal = 2001;
    frames(2);
    ASSERT_EQ(b->state, EnemyState::RUNAWAY);
    // Without a way behind (no mesh here) it runs for a random point, yet the
    // retreat still lasts 1 to 1.5 s.
    EXPECT_FALSE(b->bRun);
    EXPECT_GE(b->runTime, 1.0f);
    EXPECT_LE(b->runTime, 1.5f);
    seconds(0.9f);
    EXPECT_EQ(b->state, EnemyState::RUNAWAY);
    seconds(0.7f);
    EXPECT_TRUE(b->state == EnemyState::FIRE || b->state == EnemyState::FIREMOVE);
    EXPECT_FLOAT_EQ(b->damageTotal, 0);
}

TEST_F(BossTest, ShotsCountTowardTheRetreat) {
    EnemyBoss* b = boss(4000);
    hit(b, 100);
    EXPECT_GE(b->damageTotal, 90);
    EXPECT_LE(b->damageTotal, 110);
    EXPECT_TRUE(b->bAttack);
}

TEST_F(BossTest, AStrafeBlockedAtOnceFiresAndOneBlockedLaterTurnsAround) {
    EnemyBoss* b = boss(4000);
    b->state = EnemyState::FIREMOVE;
    frames(1);
    // No side path in the first half second: back to standing fire.
    EXPECT_EQ(b->state, EnemyState::FIRE);
    // Later in the spell it turns to the other side instead.
    b->state = EnemyState::FIREMOVE;
    b->moveTime = 10;
    b->deltaTime = 0.6f;
    bool side = b->toRight;
    frames(1);
    EXPECT_EQ(b->state, EnemyState::FIREMOVE);
    EXPECT_NE(b->toRight, side);
}

TEST_F(BossTest, APlayerWithinFiveIsSeenEvenFromBehind) {
    EnemyBoss* b = boss(4000, {0, 0.02f, -4.5f});
    b->state = b->preState = EnemyState::IDLE;
    EXPECT_TRUE(b->CanSeePlayer());
    EXPECT_EQ(b->state, EnemyState::FIRE);
    rig.player->transform().setPosition({0, 0.02f, -6});
    b->state = b->preState = EnemyState::IDLE;
    EXPECT_FALSE(b->CanSeePlayer());
}

TEST_F(BossTest, RandomPointsComeFromWholeTrianglesOnly) {
    eng::NavMeshTriangulation tri;
    tri.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    tri.indices = {0, 1, 2};
    for (int i = 0; i < 50; ++i) {
        auto p = EnemyBoss::pointOnMesh(tri, 0, eng::Random::value(), eng::Random::value());
        ASSERT_TRUE(p);
        EXPECT_GE(p->x, -1e-4f);
        EXPECT_GE(p->z, -1e-4f);
        EXPECT_LE(p->x + p->z, 4 + 1e-3f);
    }
    // More indices than vertices, a dangling index, an empty mesh: no point.
    eng::NavMeshTriangulation bad = tri;
    bad.indices = {0, 1, 2, 2, 1, 7};
    EXPECT_FALSE(EnemyBoss::pointOnMesh(bad, 1, 0.5f, 0.5f));
    EXPECT_FALSE(EnemyBoss::pointOnMesh(tri, 1, 0.5f, 0.5f));
    EXPECT_FALSE(EnemyBoss::pointOnMesh({}, 0, 0.5f, 0.5f));
    // Without a navigation mesh the boss stays where it is.
    EnemyBoss* b = boss(4000);
    b->transform().setPosition({3, 0, 2});
    EXPECT_EQ(b->GetRandomLocation(), (eng::Vector3{3, 0, 2}));
}

TEST_F(BossTest, ABossWithoutItsSupplySkillFightsOn) {
    makePlayer({0, 0.02f, 10});
    auto* b = spawn<EnemyBoss>(bossTemplate(false), {0, 0, 0}, 1000);
    EXPECT_TRUE(logged("no SkillSupply"));
    hit(b, 600);
    frames(2);
    EXPECT_NE(b->state, EnemyState::SKILL);
}

TEST_F(BossTest, EachSupplyRunHalvesTheThreshold) {
    for (int i = 0; i < 4; ++i) crate({20.0f + 3 * i, 0, 0});
    LastDataManager::gameMode = GameMode::CLIMB;  // the full hit points are the boss's own
    EnemyBoss* b = boss(4000);
    SkillSupply* s = supply(b);
    ASSERT_EQ(s->crates.size(), 4u);
    EXPECT_FLOAT_EQ(s->condition, 2000);
    float threshold = 2000;
    for (float hp : {1999.0f, 999.0f, 499.0f}) {
        s->TriggerCondition(hp + 2);  // just above: nothing
        EXPECT_FALSE(s->isSkilling) << hp;
        s->TriggerCondition(hp);
        EXPECT_TRUE(s->isSkilling) << hp;
        damageOf(b)->hitPoints = hp;
        s->GetSupple();
        s->GetSupple();  // once per run
        EXPECT_FALSE(s->isSkilling);
        threshold *= 0.5f;
        EXPECT_FLOAT_EQ(s->condition, threshold);
        EXPECT_GE(damageOf(b)->hitPoints, hp + 4000 / 3.0f - 1);
        EXPECT_LE(damageOf(b)->hitPoints, std::min(4000.0f, hp + 2000));
    }
    // One crate left: the skill never starts with exactly one.
    EXPECT_EQ(s->crates.size(), 1u);
    s->TriggerCondition(100);
    EXPECT_FALSE(s->isSkilling);
}

TEST_F(BossTest, ThreeCratesServeTwoRuns) {
    for (int i = 0; i < 3; ++i) crate({20.0f + 3 * i, 0, 0});
    LastDataManager::gameMode = GameMode::CLIMB;
    EnemyBoss* b = boss(4000);
    SkillSupply* s = supply(b);
    for (float hp : {1999.0f, 999.0f}) {
        s->TriggerCondition(hp);
        ASSERT_TRUE(s->isSkilling) << hp;
        s->GetSupple();
    }
    s->TriggerCondition(400);
    EXPECT_FALSE(s->isSkilling);
}

TEST_F(BossTest, ACastingBossRunsForItsCrateAndBreaksIt) {
    eng::SceneObject* c = crate({1, 0, 0});
    crate({9, 0, 0});
    LastDataManager::gameMode = GameMode::CLIMB;
    EnemyBoss* b = boss(4000);
    SkillSupply* s = supply(b);
    ASSERT_EQ(s->currentCrate.get(), c);
    hit(b, 2500);
    EXPECT_TRUE(s->isSkilling);
    frames(1);
    EXPECT_EQ(b->state, EnemyState::SKILL);
    // No agent here: an invalid path ends the run, the threshold halved.
    frames(1);
    EXPECT_FALSE(s->isSkilling);
    EXPECT_FLOAT_EQ(s->condition, 1000);
    EXPECT_EQ(b->state, EnemyState::TRACE);
    // A crate the player broke first: back to the fight, the threshold kept,
    // and no new run while the current crate is gone.
    c->destroy();
    frames(1);
    s->isSkilling = true;
    b->state = EnemyState::SKILL;
    frames(1);
    EXPECT_FALSE(s->isSkilling);
    EXPECT_FLOAT_EQ(s->condition, 1000);
    s->TriggerCondition(100);
    EXPECT_FALSE(s->isSkilling);
}

TEST_F(BossTest, ADeadBossStaysDeadAndDiesOnce) {
    crate({10, 0, 0});
    crate({14, 0, 0});
    LastDataManager::gameMode = GameMode::CLIMB;
    EnemyBoss* b = boss(4000);
    SkillSupply* s = supply(b);
    int deaths = 0;
    damageOf(b)->onDie.subscribe(*b, [&](const EnemyDeath&) { ++deaths; });
    hit(b, 1e6f);
    frames(1);
    EXPECT_EQ(deaths, 1);
    s->GetSupple();
    EXPECT_LE(damageOf(b)->hitPoints, 0);
    damageOf(b)->hitPoints = 500;  // healed by anything else: still no second death
    hit(b, 1e6f);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(b->state, EnemyState::DIE);
}

}  // namespace
}  // namespace game::test
