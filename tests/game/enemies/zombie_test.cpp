// The zombies: the revive band and its timing, the stagger roll, the ranged
// zombie's throw (also from FIRE), and the thrown missiles' flight and pools.
#include <cmath>

#include "game/enemies/animator_event_by_zombie.h"
#include "game/enemies/animator_ai.h"
#include "tests/game/enemies/enemy_kinds_fixture.h"

namespace game::test {
namespace {

class ZombieTest : public EnemyKindsTest {
  protected:
    // A revivable zombie of 1000 hit points with a revive threshold of 120,
    // standing 10 units from the player.
    EnemyZombie* revivable() {
        makePlayer({0, 0.02f, -10});
        auto* z = spawn<EnemyZombie>(zombieTemplate(false), {0, 0, 0}, 1000);
        frames(1);  // the threshold is drawn at the end of the first frame
        z->bCanRevive = true;
        damageOf(z)->reviveHitPoint = 120;
        return z;
    }
    // Leaves the zombie at about `left` hit points with one hit.
    void bringTo(EnemyZombie* z, float left) {
        CharacterDamage* cd = damageOf(z);
        cd->hitPoints = left + 10;
        hit(z, 10);
    }
};

TEST_F(ZombieTest, AHitIntoTheBandRevivesToFullHealthAfterFiveSeconds) {
    EnemyZombie* z = revivable();
    bringTo(z, 100);
    EXPECT_EQ(z->state, EnemyState::REVIVE);
    frames(1);
    EXPECT_TRUE(z->bRevive);
    // While reviving no number shows and no stagger is rolled.
    float odd = z->hitOdd;
    hit(z, 5);
    EXPECT_FLOAT_EQ(z->hitOdd, odd);
    seconds(4.8f);
    EXPECT_EQ(z->state, EnemyState::REVIVE);
    seconds(0.3f);
    EXPECT_EQ(z->state, EnemyState::TRACE);
    EXPECT_FALSE(z->bRevive);
    EXPECT_FLOAT_EQ(damageOf(z)->hitPoints, 1000);
    // Each hit into the band revives it again.
    bringTo(z, 110);
    EXPECT_EQ(z->state, EnemyState::REVIVE);
}

TEST_F(ZombieTest, AReviveEndsWhenThePlayerComesWithinTwoMeasuredEveryFrame) {
    EnemyZombie* z = revivable();
    bringTo(z, 100);
    // A distance left over from an earlier sight test does not end the revive.
    z->toPlayerDis = 1;
    frames(2);
    EXPECT_EQ(z->state, EnemyState::REVIVE);
    rig.player->transform().setPosition({0, 0.02f, -1.9f});
    frames(1);
    EXPECT_EQ(z->state, EnemyState::TRACE);
    EXPECT_FLOAT_EQ(damageOf(z)->hitPoints, 1000);
}

TEST_F(ZombieTest, OnlyARevivableZombieAboveZeroAndInsideTheBandRevives) {
    struct Case {
        bool canRevive;
        float left;
        EnemyState expected;
    };
    // A hit that does not revive alerts the zombie into a charge.
    const Case cases[] = {{true, 130, EnemyState::TRACE},
                          {false, 100, EnemyState::TRACE},
                          {true, -5, EnemyState::DIE}};
    for (const Case& c : cases) {
        EnemyZombie* z = revivable();
        z->bCanRevive = c.canRevive;
        bringTo(z, c.left);
        EXPECT_EQ(z->state, c.expected) << c.left;
        z->gameObject()->destroyImmediate();
        rig.player->destroyImmediate();
    }
}

TEST_F(ZombieTest, StaggerChanceGrowsByHitAndResetsOnAStagger) {
    EnemyZombie z;
    // The first hit never staggers, whatever the draw.
    EXPECT_FALSE(z.rollStagger(0.0f, false));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(z.rollStagger(1.0f, false));
    EXPECT_NEAR(z.hitOdd, 0.8f, 1e-5f);
    EXPECT_FALSE(z.rollStagger(0.9f, true));
    EXPECT_NEAR(z.hitOdd, 1.3f, 1e-5f);
    EXPECT_TRUE(z.rollStagger(1.0f, false));
    EXPECT_FLOAT_EQ(z.hitOdd, 0);
}

TEST_F(ZombieTest, AStaggerHoldsHalfASecondThenCharges) {
    makePlayer({0, 0.02f, -15});
    auto* z = spawn<EnemyZombie>(zombieTemplate(false), {0, 0, 0}, 1000);
    z->hitOdd = 2;  // the next roll staggers
    hit(z, 10);
    EXPECT_EQ(z->state, EnemyState::RUNAWAY);
    EXPECT_FLOAT_EQ(z->hitOdd, 0);
    seconds(0.4f);
    EXPECT_EQ(z->state, EnemyState::RUNAWAY);
    seconds(0.2f);
    EXPECT_EQ(z->state, EnemyState::TRACE);
}

TEST_F(ZombieTest, SizeSetsTheStrikeReachOnceCharged) {
    makePlayer({0, 0.02f, -30});
    auto* tpl = zombieTemplate(false);
    tpl->transform().setLocalScale({1.5f, 1.5f, 1.5f});
    auto* z = spawn<EnemyZombie>(tpl, {0, 0, 0});
    EXPECT_FLOAT_EQ(z->multiple, 1.8f);
    EXPECT_FLOAT_EQ(z->toAttackDis, 5);
    z->state = EnemyState::TRACE;
    frames(1);
    EXPECT_FLOAT_EQ(z->toAttackDis, 3.6f);
}

TEST_F(ZombieTest, TheRangedZombieThrowsWithinFifteenAndNeverFreezesInFire) {
    makePlayer({0, 0.02f, -12});
    makeProjectilePools();
    auto* z = spawn<EnemyZombieRanged>(zombieTemplate(true), {0, 0, 0}, 100, 180);
    EXPECT_FLOAT_EQ(z->toAttackRangedDis, 15);
    frames(1);
    EXPECT_EQ(z->state, EnemyState::FIREMOVE);
    // The throw event sends one missile from the hand at the player.
    auto* events = z->gameObject()->findChild("Model")->addComponent<AnimatorEventByZombie>();
    frames(1);
    events->AttackRanged();
    std::vector<MissileZombie*> thrown;
    for (const char* pool : {PoolBehaviour::missilePoolName, PoolBehaviour::missileCocoPoolName})
        if (auto* root = eng::SceneObject::find(pool))
            for (auto& m : root->children()) thrown.push_back(m->getComponent<MissileZombie>());
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0]->eScr.get(), z);
    EXPECT_TRUE(thrown[0]->gameObject()->activeSelf());
    // FIRE (entered by the close check or a hit) throws like FIREMOVE: with the
    // player out of range it goes back to the chase instead of standing for good.
    z->state = EnemyState::FIRE;
    frames(1);
    EXPECT_EQ(z->state, EnemyState::FIRE);
    rig.player->transform().setPosition({0, 0.02f, -17});
    frames(1);
    EXPECT_EQ(z->state, EnemyState::TRACE);
}

TEST_F(ZombieTest, StrikesAlwaysHitAndTheHardStrikeHitsHarder) {
    makePlayer({0, 0.02f, -40});
    auto* z = spawn<EnemyZombie>(zombieTemplate(false), {0, 0, 0});
    z->minAp = z->maxAp = 10;
    z->multipleAttack = 1.5f;
    auto* events = z->gameObject()->findChild("Model")->addComponent<AnimatorEventByZombie>();
    frames(1);
    float before = player()->hitPoints;
    events->Attack1();
    EXPECT_FLOAT_EQ(player()->hitPoints, before - 15);
    events->Attack3();
    EXPECT_FLOAT_EQ(player()->hitPoints, before - 15 - 18);
}

TEST_F(ZombieTest, TheNextAttackIsOneOfTheThreeStrikes) {
    for (int i = 0; i < 100; ++i) {
        int v = AnimatorAI::AnimatorRandom(nullptr, "AniState", {5, 6, 7}, {45, 40, 15});
        EXPECT_TRUE(v >= 5 && v <= 7) << v;
    }
    EXPECT_EQ(AnimatorAI::pickWeighted(10, {}, {}), 0);  // an empty list chooses 0
}

}  // namespace
}  // namespace game::test
