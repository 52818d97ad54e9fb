// The self-contained patrol soldier: the ping-pong patrol, engaging and
// giving up, the magazine and the assist hit, the player's death and return,
// and the shared list.
#include "game/enemies/e_anim_event.h"
#include "game/enemies/enemy_ai.h"
#include "tests/game/battle/battle_fixture.h"

namespace game::test {
namespace {

using eng::Vector3;

// Fixture for the patrol soldier's tests. enemyAI keeps its list and its player-dead flag as
// statics, which outlive a test, so TearDown resets both or the next test would start with them.
// soldier() builds one soldier and runs its first frame; events follows the latest soldier built,
// so a test with two can drive only the second one's animation events.
class PatrolAI : public BattleTest {
  protected:
    void TearDown() override {
        enemyAI::list.clear();
        enemyAI::isPlayerDie = false;
        BattleTest::TearDown();
    }
    // A soldier with no navigation (every leg ends at once), its animated child and events.
    enemyAI* soldier(const Vector3& at, std::vector<Vector3> points, bool fromFirst = true) {
        auto* o = eng::SceneObject::create("Patrol");
        o->transform().setPosition(at);
        auto* ai = o->addComponent<enemyAI>();
        // The route and its starting choice are set before the first frame runs, so the soldier
        // starts up with them in place.
        ai->patrolPs = std::move(points);
        ai->patrolHasPaxu = fromFirst;
        events = eng::SceneObject::create("Model", o)->addComponent<eAnimEvent>();
        frames(1);
        return ai;
    }
    eAnimEvent* events = nullptr;
};

TEST_F(PatrolAI, APatrolGoesBackAndForthWaitingAtEachPoint) {
    makePlayer({0, 0.02f, -200});
    enemyAI* ai = soldier({0, 0, 0}, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, false);
    EXPECT_EQ(ai->patrolIndex, 1) << "starts at B";
    std::vector<int> visited;
    for (int leg = 0; leg < 5; ++leg) {
        // A leg ends at once here, so nearly all of the time is the wait of about 5 s at a point.
        // From index 1 the five steps give 2, turn at the end, 1, 0, turn again, 1, 2.
        seconds(5.05f);
        visited.push_back(ai->patrolIndex);
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 1, 0, 1, 2}));
    EXPECT_EQ(ai->state, 0);

    enemyAI* lone = soldier({20, 0, 0}, {{20, 0, 0}});
    seconds(12);
    EXPECT_EQ(lone->patrolIndex, 0) << "one point: it keeps its place";
    lone->enterPatrol();
    frames(2);
    EXPECT_EQ(lone->patrolIndex, 0);
    EXPECT_EQ(enemyAI::nextPatrolIndex(0, ai->patrolDir, 1), 0);
}

TEST_F(PatrolAI, AShotSoldierHuntsFromFarAndGivesUpAfterFiveSeconds) {
    makePlayer({0, 0.02f, -120});
    // The wall stands between the soldier at z 0 and the player at z -120. The widened range of
    // 150 covers the distance, so only the blocked sight makes the soldier lose the player.
    auto* wall = eng::SceneObject::create("Wall");
    wall->transform().setPosition({0, 1, -3});
    wall->addComponent<eng::BoxCollider>(Vector3{20, 4, 0.5f});
    enemyAI* ai = soldier({0, 0, 0}, {{0, 0, 0}, {5, 0, 0}});
    ai->beAttack();
    EXPECT_FLOAT_EQ(ai->findDis, 150);
    frames(1);
    EXPECT_EQ(ai->state, 1);
    seconds(4.9f);
    EXPECT_EQ(ai->state, 1);
    seconds(0.2f);
    EXPECT_EQ(ai->state, 0) << "lost for 5 s: back to the patrol";
    EXPECT_FALSE(ai->m_beAttack);
}

TEST_F(PatrolAI, ThirtyShotsThenAReloadAndEveryTwelfthShotHits) {
    makePlayer({0, 0.02f, 8});
    // Enough health to outlast the magazine: a dead player would send the soldier back to state 0.
    player()->maximumHitPoints = player()->hitPoints = 1000;
    enemyAI* ai = soldier({0, 0, 0}, {{0, 0, 0}, {5, 0, 0}});
    frames(2);
    EXPECT_EQ(ai->state, 2) << "the player in sight within attack range";
    std::vector<int> hitAt;
    // No frame runs between the shots, so the soldier stays in state 2 until the frame after the
    // loop sees the empty magazine. Thirty shots hold two multiples of twelve, 12 and 24.
    for (int shot = 1; shot <= 30; ++shot) {
        float before = player()->hitPoints;
        events->shootEnd();
        float lost = before - player()->hitPoints;
        if (lost > 0) {
            hitAt.push_back(shot);
            EXPECT_GE(lost, ai->minAp);
            EXPECT_LE(lost, ai->maxAp);
        }
    }
    EXPECT_EQ(hitAt, (std::vector<int>{12, 24}));
    EXPECT_EQ(ai->gunBulletAll, 0);
    frames(1);
    EXPECT_EQ(ai->state, 3) << "reloading";
    events->reloadEnd();
    EXPECT_EQ(ai->gunBulletAll, 30);
    EXPECT_EQ(ai->state, 2);
}

TEST_F(PatrolAI, ThePlayersDeathBlindsThemUntilTheReturnAndTheListForgetsTheDestroyed) {
    makePlayer({0, 0.02f, 8});
    enemyAI* a = soldier({0, 0, 0}, {{0, 0, 0}, {5, 0, 0}});
    enemyAI* b = soldier({3, 0, 0}, {{3, 0, 0}, {8, 0, 0}});
    frames(2);
    EXPECT_EQ(a->state, 2);
    // Only the flag is set; the soldiers find it out by themselves in the next frame.
    player()->dead = true;
    frames(1);
    EXPECT_TRUE(enemyAI::isPlayerDie);
    EXPECT_EQ(a->state, 0);
    EXPECT_EQ(b->state, 0);
    frames(5);
    EXPECT_EQ(a->state, 0) << "blind while the player is dead";
    player()->dead = false;  // revived, or the next battle's player
    frames(2);
    EXPECT_FALSE(enemyAI::isPlayerDie);
    EXPECT_EQ(a->state, 2) << "sees the player again";
    b->gameObject()->destroy();
    frames(1);
    ASSERT_EQ(enemyAI::list.size(), 1u);
    EXPECT_EQ(enemyAI::list[0].get(), a);
    // Soldier a is in state 2 and no frame follows, so the 0 below comes from this call alone.
    enemyAI::s_playerDie();  // with a destroyed soldier once in the list
    EXPECT_EQ(a->state, 0);
}

TEST_F(PatrolAI, ItsLootKinds) {
    // Each pair of entries gives both ends of a band: 0 to 19, 20 to 39, 40 to 89 and 90 to 99.
    const std::pair<int, int> table[] = {{0, 2}, {19, 2}, {20, 0}, {39, 0}, {40, 1}, {89, 1}, {90, -1}, {99, -1}};
    for (auto [b, kind] : table) EXPECT_EQ(enemyAI::lootKind(b), kind) << b;
}

}  // namespace
}  // namespace game::test
