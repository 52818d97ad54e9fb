// The enemy state machine, the weighted animation choice, the loot roll and
// the rifle soldier's sight, distances, magazine and waking of comrades.
#include <cmath>

#include "engine/core/methods.h"
#include "game/enemies/animator_ai.h"
#include "game/enemies/skill_base.h"
#include "tests/game/battle/battle_fixture.h"

namespace game::test {
namespace {

class EnemyTest : public BattleTest {};

TEST_F(EnemyTest, ChangeStateIsRefusedOnceDying) {
    auto* o = eng::SceneObject::create("E");
    auto* e = o->addComponent<EnemyBase>();
    struct Case {
        EnemyState state, preState, expected;
    };
    // IDLE is requested in each row. DIE in either field blocks the change: the third row stays in
    // WALK because preState is DIE. NONE in both fields does not block it.
    const Case cases[] = {
        {EnemyState::WALK, EnemyState::WALK, EnemyState::IDLE},
        {EnemyState::DIE, EnemyState::WALK, EnemyState::DIE},
        {EnemyState::WALK, EnemyState::DIE, EnemyState::WALK},
        {EnemyState::NONE, EnemyState::NONE, EnemyState::IDLE},
    };
    for (const Case& c : cases) {
        // The fields are written directly because ChangeState would refuse to leave the DIE rows.
        e->state = c.state;
        e->preState = c.preState;
        e->ChangeState(EnemyState::IDLE);
        EXPECT_EQ(e->state, c.expected) << enemyStateName(c.state) << "/" << enemyStateName(c.preState);
    }
}

TEST_F(EnemyTest, AWonBattleSendsTheLivingWalkingBlindAndLeavesTheDead) {
    auto* e = eng::SceneObject::create("E")->addComponent<EnemyBase>();
    auto* d = eng::SceneObject::create("D")->addComponent<EnemyBase>();
    // Finding distance and state start at values the win has to change, so neither expectation can
    // pass by default. The second enemy differs in being in DIE, which the win must not overwrite.
    e->state = e->preState = EnemyState::FIRE;
    e->toFindDis = 60;
    d->state = EnemyState::DIE;
    LastDataManager::bWin = true;
    frames(1);
    EXPECT_EQ(e->state, EnemyState::WALK);
    EXPECT_FLOAT_EQ(e->toFindDis, 0);
    EXPECT_EQ(d->state, EnemyState::DIE);
}

TEST_F(EnemyTest, ACastingSkillPullsIntoSkillUnlessDying) {
    auto* o = eng::SceneObject::create("E");
    auto* e = o->addComponent<EnemyBase>();
    auto* skill = o->addComponent<SkillBase>();
    skill->isSkilling = true;
    e->skills.emplace_back(skill);
    e->state = e->preState = EnemyState::IDLE;
    e->step();
    EXPECT_EQ(e->state, EnemyState::SKILL);
    // The skill is still casting here, so this step has the same reason to enter SKILL as the one
    // before, and DIE has to win over it.
    e->state = EnemyState::DIE;
    e->preState = EnemyState::IDLE;
    e->step();
    EXPECT_EQ(e->state, EnemyState::DIE);
}

TEST_F(EnemyTest, LootBoundaries) {
    // The pairs sit on both sides of each boundary: 0 to 49 gives kind 2, 50 to 79 kind 1, 80 to
    // 89 kind 0, and 90 to 99 gives -1, which means no loot.
    const std::pair<int, int> normal[] = {{0, 2},  {49, 2}, {50, 1},  {79, 1},
                                          {80, 0}, {89, 0}, {90, -1}, {99, -1}};
    for (auto [draw, kind] : normal) EXPECT_EQ(EnemyBase::lootKindNormal(draw), kind) << draw;
    // In a climb run 0.5 itself already counts as a drop, and kind 2 is what it gives.
    EXPECT_EQ(EnemyBase::lootKindClimb(0.49f), -1);
    EXPECT_EQ(EnemyBase::lootKindClimb(0.5f), 2);
}

TEST_F(EnemyTest, TheDeathLootFallsFromAboveTheShadow) {
    std::vector<std::pair<int, eng::Vector3>> drops;
    // DropItem may return nothing, so the list grows just for rolls that leave loot. The loop
    // below counts the empty rolls by comparing the list's size before and after.
    auto roll = [&](EnemyBase* e) {
        if (auto d = e->DropItem()) drops.push_back({d->kind, d->position});
    };
    int none = 0;
    for (int i = 0; i < 40; ++i) {
        auto* o = eng::SceneObject::instantiate(soldierTemplate(), {3, 0, 4}, eng::Quaternion::identity());
        size_t before = drops.size();
        roll(o->getComponent<Enemy>());
        // The shadow is hidden whether or not the roll leaves anything, so this is checked before
        // the outcome is counted.
        EXPECT_FALSE(o->findChild("shadow")->activeSelf());
        none += drops.size() == before ? 1 : 0;
        o->destroyImmediate();
    }
    ASSERT_FALSE(drops.empty());
    EXPECT_GT(none, 0);
    for (auto& [k, p] : drops) {
        EXPECT_GE(k, 0);
        EXPECT_LE(k, 2);
        EXPECT_FLOAT_EQ(p.y, 1.5f);
        EXPECT_FLOAT_EQ(p.x, 3);
    }
    // Without a shadow the drop falls from the body's height, and the miss is logged.
    auto* bare = eng::SceneObject::create("Bare");
    bare->transform().setPosition({0, 2, 0});
    auto* e = bare->addComponent<EnemyBase>();
    // One roll may leave nothing, and drops.back() would then still be a soldier's drop at 1.5.
    // Several rolls make a drop from this enemy very likely; its height of 2 plus 1.5 gives the
    // expected 3.5.
    for (int i = 0; i < 10; ++i) roll(e);
    EXPECT_TRUE(logged("no \"shadow\" child"));
    EXPECT_FLOAT_EQ(drops.back().second.y, 3.5f);
}

TEST_F(EnemyTest, WeightedAnimationChoice) {
    struct Case {
        int draw;
        std::vector<int> values;
        std::vector<float> pct;
        int expected;
    };
    // The weights are summed in order and the first value whose sum exceeds the draw is chosen.
    // With {50, 50}, 49 is below 50 and gives 0, while 50 is not and gives 4. A weight of 0 is
    // skipped even by draw 0, as the last row shows. If no sum exceeds the draw, as with 40
    // against 30, the result is 0 and not one of the values.
    const Case cases[] = {
        {49, {0, 4}, {50, 50}, 0}, {50, {0, 4}, {50, 50}, 4},
        {99, {0, 4}, {50, 50}, 4}, {40, {5}, {30}, 0},  // the percentages do not reach the draw
        {0, {7, 8}, {0, 100}, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnimatorAI::pickWeighted(c.draw, c.values, c.pct), c.expected) << c.draw;
    // Lists of unequal length are padded: a value without a weight never comes up,
    // a weight without a value gives the first value.
    for (int i = 0; i < 200; ++i) {
        // These choices are random, so the rules are checked over many draws. No animator is
        // passed: just the returned value is of interest.
        EXPECT_NE(AnimatorAI::AnimatorRandom(nullptr, "AniState", {1, 2, 3}, {50, 50}), 3);
        EXPECT_EQ(AnimatorAI::AnimatorRandom(nullptr, "AniState", {7}, {50, 50}), 7);
        int p = AnimatorAI::AnimatorAttackRandom(nullptr);
        EXPECT_TRUE(p == AnimatorAI::standShoot || p == AnimatorAI::cronchShoot);
    }
}

TEST_F(EnemyTest, AnUnalertedSoldierFeelsAPlayerCloseBehindIt) {
    makePlayer({0, 0.02f, -20});
    Enemy* e = spawnSoldier({0, 0, 0});
    struct Case {
        float behind;
        bool seen;
    };
    for (const Case c : {Case{2.9f, true}, Case{3.1f, false}}) {
        // CanSeePlayer does more than answer: a sighting also alerts the soldier and moves it to
        // FIRE. Both are reset for each distance, or the second case would start out alerted.
        e->bAttack = false;
        e->state = e->preState = EnemyState::IDLE;
        // The soldier looks along +z, so a negative z puts the player at its back, where a
        // sighting has to come from closeness. The limit lies between 2.9 and 3.1 units.
        rig.player->transform().setPosition({0, 0.02f, -c.behind});
        EXPECT_EQ(e->CanSeePlayer(), c.seen) << c.behind;
        EXPECT_EQ(e->state, c.seen ? EnemyState::FIRE : EnemyState::IDLE);
        EXPECT_EQ(e->bAttack, c.seen);
    }
}

// A caller that reads the sight answer only for a nearer player gets "no" for
// one beyond that, with the distance and look still measured; nearer, the ray decides.
TEST_F(EnemyTest, ASightCheckReadOnlyNearerSaysNoBeyondIt) {
    makePlayer({0, 0.02f, 20});
    Enemy* e = spawnSoldier({0, 0, 0});
    e->bAttack = true;
    ASSERT_TRUE(e->CanSeePlayer());
    const float measured = e->toPlayerDis;
    struct Case {
        float usedBelow;
        bool seen;
    };
    // The limit is strict. The smallest float above the measured distance still lets the ray
    // decide, while a limit equal to the distance already gives no.
    for (const Case c : {Case{measured + 0.01f, true}, Case{std::nextafter(measured, 1e9f), true},
                         Case{measured, false}, Case{5.0f, false}}) {
        // Clearing both fields keeps values from the previous call from passing the checks below;
        // they have to be measured again even when the answer is no.
        e->toPlayerDis = 0;
        e->lookDir = {};
        EXPECT_EQ(e->CanSeePlayer(c.usedBelow), c.seen) << c.usedBelow;
        EXPECT_EQ(e->toPlayerDis, measured);
        EXPECT_GT(e->lookDir.z, 0.99f);
    }
}

// An alerted soldier keeps its own AI on the player; a copy of it (the pool
// makes soldiers so) steers the copy's AI, not the one it was copied from.
TEST_F(EnemyTest, AnAlertedSoldierAndItsCopyEachSteerTheirOwnAI) {
    makePlayer({0, 0.02f, 20});
    Enemy* e = spawnSoldier({0, 0, 0});
    e->bAttack = true;
    frames(1);
    kit::AI* own = e->gameObject()->getComponent<kit::AI>();
    ASSERT_TRUE(own);
    ASSERT_TRUE(own->targetsPlayer());
    // The copy is taken after the original has begun steering its AI, which is when a reference to
    // that AI, once found and kept, could be carried over into the copy.
    eng::SceneObject* copy =
        eng::SceneObject::instantiate(e->gameObject(), {3, 0, 0}, eng::Quaternion::identity());
    kit::AI* copied = copy->getComponent<kit::AI>();
    ASSERT_TRUE(copied && copied != own);
    copy->getComponent<Enemy>()->bAttack = true;
    frames(1);
    EXPECT_TRUE(copied->targetsPlayer());
    EXPECT_TRUE(own->targetsPlayer());
}

TEST_F(EnemyTest, WalkingSoldierChasesOnlyBeyondTheFireWhileWalkingRange) {
    makePlayer({0, 0.7f, 60});
    Enemy* e = spawnSoldier({0, 0, 0});
    struct Case {
        float distance;
        EnemyState expected;
    };
    // Distances from the eye (z 0.5, height 1.6) to the player's body centre (feet + 0.9).
    for (const Case c : {Case{27.0f, EnemyState::IDLE}, Case{27.01f, EnemyState::TRACE},
                         Case{20.0f, EnemyState::FIREMOVE}, Case{4.0f, EnemyState::FIRE}}) {
        e->bAttack = true;
        e->state = e->preState = EnemyState::WALK;
        // Feet at 0.7 plus 0.9 put the body centre at the eye's height of 1.6, so the line is
        // level and the distance is purely along z: 27 puts the player at z 27.5. At exactly 27
        // the soldier goes to IDLE, and just beyond it to TRACE.
        rig.player->transform().setPosition({0, 0.7f, 0.5f + c.distance});
        e->WalkState();
        EXPECT_NEAR(e->toPlayerDis, c.distance, 1e-4);
        EXPECT_EQ(e->state, c.expected) << c.distance;
    }
}

TEST_F(EnemyTest, ShootingDirectionFromHeightAndAngle) {
    struct Case {
        // A height difference of up to 1.4 either way gives 0, whatever the angle. Beyond that the
        // sign follows disY and the angle sets the size: 40 gives the full 1, while 30 and 10 give
        // 0.5.
        float disY, angle, expected;
    };
    for (const Case c : {Case{1.4f, 40, 0}, Case{-1.4f, 40, 0}, Case{2, 40, 1.0f}, Case{-2, 30, -0.5f},
                         Case{1.5f, 10, 0.5f}})
        EXPECT_FLOAT_EQ(Enemy::shootDirFor(c.disY, c.angle), c.expected) << c.disY << " " << c.angle;
}

TEST_F(EnemyTest, AHitSoldierWakesUnalertedComradesWithinTenUnits) {
    makePlayer({0, 0.02f, -40});
    auto* bm = eng::SceneObject::create("battleM")->addComponent<battleM>();
    Enemy* hit = spawnSoldier({0, 0, 0});
    Enemy* near1 = spawnSoldier({8, 0, 0});
    Enemy* near2 = spawnSoldier({0, 0, 8});
    // Exactly 10 units away is already out of range, while the comrades at 8 units are inside it.
    Enemy* edge = spawnSoldier({10, 0, 0});
    Enemy* alert = spawnSoldier({-5, 0, 0});
    for (Enemy* e : {hit, near1, near2, edge, alert}) {
        // The soldiers are entered in the battle's list by hand, and their state and alert flag
        // are reset after spawning, so that a change seen later comes from BeAttack.
        bm->listEnemies.emplace_back(e);
        e->state = e->preState = EnemyState::IDLE;
        e->bAttack = false;
    }
    alert->bAttack = true;
    hit->BeAttack();
    EXPECT_EQ(LastDataManager::playerAmiTarget.get(), hit->gameObject());
    EXPECT_TRUE(hit->bAttack);
    for (Enemy* e : {near1, near2}) {
        EXPECT_TRUE(e->bAttack);
        EXPECT_EQ(e->state, EnemyState::TRACE);
    }
    EXPECT_FALSE(edge->bAttack);
    EXPECT_EQ(edge->state, EnemyState::IDLE);
    EXPECT_EQ(alert->state, EnemyState::IDLE) << "already alerted";
    // A dying soldier ignores hits.
    hit->state = hit->preState = EnemyState::DIE;
    // The target is cleared first, so its staying null shows that the second BeAttack stopped
    // before marking the soldier.
    LastDataManager::playerAmiTarget.reset();
    hit->BeAttack();
    EXPECT_EQ(LastDataManager::playerAmiTarget.get(), nullptr);
}

TEST_F(EnemyTest, ThirtyShotsEmptyTheMagazineAndTheReloadEventRefillsIt) {
    makePlayer({0, 0.02f, -40});
    Enemy* e = spawnSoldier({0, 0, 0});
    auto* events = e->gameObject()->findChild("Model")->getComponent<AnimatorEventByClip>();
    for (int i = 0; i < 30; ++i) {
        // The shot is triggered by method name, as an animation event would do it; the ASSERT
        // stops the test if the name is not found.
        ASSERT_TRUE(eng::Methods::call(events, "ShootEnd"));
        frames(8);  // past the shot cycle
    }
    EXPECT_EQ(e->gun->GetBulletCurrent(), 0);
    int shots = e->gameObject()->getComponent<NPCAttack>()->shotsTotal;
    eng::Methods::call(events, "ShootEnd");
    EXPECT_EQ(e->gameObject()->getComponent<NPCAttack>()->shotsTotal, shots)
        << "an empty magazine fires nothing";
    // FireState is what notices the empty magazine and asks for the reload. The bullets come back
    // with the ReloadEnd event, which also takes the soldier out of RELOAD.
    e->state = e->preState = EnemyState::FIRE;
    e->FireState();
    EXPECT_EQ(e->state, EnemyState::RELOAD);
    eng::Methods::call(events, "ReloadEnd");
    EXPECT_EQ(e->gun->GetBulletCurrent(), 30);
    EXPECT_NE(e->state, EnemyState::RELOAD);
}

TEST_F(EnemyTest, MagazineReserve) {
    auto* g = eng::SceneObject::create("G")->addComponent<GunAK>();
    // A reload takes a full 30 from the reserve, so 40 leaves 10. The remaining 10 are too few for
    // a magazine: the next reload loads nothing and sets the reserve to 0. A negative reserve
    // still fills the magazine.
    g->bulletAll = 40;
    g->bulletCurrent = 0;
    g->Reload();
    EXPECT_EQ(g->bulletCurrent, 30);
    EXPECT_EQ(g->bulletAll, 10);
    g->bulletCurrent = 0;
    g->Reload();
    EXPECT_EQ(g->bulletCurrent, 0);
    EXPECT_EQ(g->bulletAll, 0);
    g->bulletAll = -1;
    g->Reload();
    EXPECT_EQ(g->bulletCurrent, 30);
}

TEST_F(EnemyTest, ASoldierWithoutWaypointsStandsAndKeepsLooking) {
    makePlayer({0, 0.02f, -200});
    Enemy* e = spawnSoldier({0, 0, 0});
    ASSERT_EQ(e->state, EnemyState::IDLE);
    seconds(7.0f);
    EXPECT_TRUE(e->state == EnemyState::IDLE || e->state == EnemyState::WALK);
    // The comparison is exact: even if the state turns to WALK, a soldier without waypoints must
    // not drift.
    EXPECT_EQ(e->transform().position(), (eng::Vector3{0, 0, 0}));
}

}  // namespace
}  // namespace game::test
