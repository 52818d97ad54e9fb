// Spawn-point queries over marker tables, and the layouts they cannot rely on.
#include <algorithm>
#include <set>

#include "tests/game/battle/battle_fixture.h"

namespace game::test {
namespace {

// Gives BornPoint marker layouts and checks which markers it hands out to the first wave, to
// refills, to the player, and to cans and crates. A layout is built under an editor object and
// read either by Init(), which looks the object up itself, or by InitByEditor(), which is handed
// it; the queries come after that. Distance queries may re-sort enemyBornInfo, so the table's
// order is state that later checks depend on. Random choices are repeated in loops, and short or
// incomplete layouts must give a smaller result and a log line instead of a failure.
class Spawn : public BattleTest {
  protected:
    // Measures from the world origin. That equals the distance the queries sort by, because these
    // tests pass {0, 0, 0} as the player's position.
    float dist(const std::shared_ptr<EnemyBornInfo>& e) {
        return eng::Vector3{e->pos_x, e->pos_y, e->pos_z}.magnitude();
    }
};

TEST_F(Spawn, FirstWaveUsesDistinctMarkersAmongTheFarthest) {
    // Ten markers at distances 5, 10, ... 50, listed out of order.
    std::vector<EnemyMarker> m;
    // Index i lies at 5 + 5i, so 7 gives 40 and 0 gives 5. The shuffled order means the result
    // cannot be right by luck of the layout.
    for (int i : {7, 2, 9, 0, 4, 1, 8, 3, 6, 5})
        m.push_back({{0, 0, 5.0f + 5.0f * static_cast<float>(i)}, {}});
    makeEditor({{0, 0, 0}, {1, 0, 0}}, m);
    BornPoint* bp = makeBornPoint();
    bp->Init();
    // The wave is drawn at random from the far markers, so one run would prove little.
    for (int run = 0; run < 20; ++run) {
        auto wave = bp->GetEnemyInfoBegin({0, 0, 0}, 4);
        ASSERT_EQ(wave.size(), 4u);
        std::set<EnemyBornInfo*> distinct;
        for (auto& e : wave) {
            distinct.insert(e.get());
            // The three nearest lie at 5, 10 and 15, and the fourth at 20; 15.5 falls between
            // them.
            EXPECT_GT(dist(e), 15.5f) << "never one of the three nearest";
        }
        EXPECT_EQ(distinct.size(), 4u);
    }
    // The sort left the table nearest first.
    for (size_t i = 1; i < bp->enemyBornInfo.size(); ++i)
        EXPECT_LE(dist(bp->enemyBornInfo[i - 1]), dist(bp->enemyBornInfo[i]));
}

// Four markers tie at distance 10 and one lies at 5. The sort must be stable: the near one moves
// to the front and the tied ones keep their order.
TEST_F(Spawn, EqualDistancesKeepTheirOrder) {
    makeEditor({{0, 0, 0}},
               {{{10, 0, 0}, {}}, {{0, 0, 10}, {}}, {{-10, 0, 0}, {}}, {{0, 0, -10}, {}}, {{5, 0, 0}, {}}});
    BornPoint* bp = makeBornPoint();
    bp->Init();
    // Raw pointers identify the markers, since sorting moves the shared pointers and not the
    // records they point to.
    std::vector<EnemyBornInfo*> before;
    for (auto& e : bp->enemyBornInfo)
        if (dist(e) > 9) before.push_back(e.get());
    bp->sortByDistance({0, 0, 0});
    EXPECT_FLOAT_EQ(dist(bp->enemyBornInfo[0]), 5);
    std::vector<EnemyBornInfo*> after;
    for (size_t i = 1; i < bp->enemyBornInfo.size(); ++i) after.push_back(bp->enemyBornInfo[i].get());
    EXPECT_EQ(after, before);
}

TEST_F(Spawn, RefillTakesTheFarthestFreeMarker) {
    struct Case {
        std::vector<float> distances;
        std::vector<bool> used;
        int enemyLive;
        float expected;
    };
    const Case cases[] = {
        {{5, 20, 40}, {false, false, true}, 1, 20},  // the farthest is in use
        {{5, 20, 40}, {false, false, false}, 1, 40},
        {{5, 20, 40}, {true, true, true}, 1, 40},  // all in use: shares the farthest (logged)
    };
    for (const Case& c : cases) {
        std::vector<EnemyMarker> m;
        for (float d : c.distances) m.push_back({{d, 0, 0}, {}});
        eng::SceneObject* editor = makeEditor({{0, 0, 0}}, m);
        BornPoint* bp = makeBornPoint();
        bp->InitByEditor(editor);
        // The distances are listed nearest first, so flag i belongs to distance i both before and
        // after a sort.
        for (size_t i = 0; i < c.used.size(); ++i) bp->enemyBornInfo[i]->bUse = c.used[i];
        auto far = bp->GetEnemyInfoFar({0, 0, 0}, c.enemyLive);
        ASSERT_NE(far, nullptr);
        EXPECT_FLOAT_EQ(dist(far), c.expected);
        // Layout and BornPoint go at once, so that the next case does not find the old ones beside
        // its own.
        editor->destroyImmediate();
        bp->gameObject()->destroyImmediate();
    }
    EXPECT_TRUE(logged("every enemy spawn point is in use"));
}

TEST_F(Spawn, RefillWithMoreAliveThanMarkersTakesTheFirstOfTheCurrentOrder) {
    std::vector<EnemyMarker> m;
    // Markers run from 50 down to 6, farthest first. A sort would bring 6 to the front, so finding
    // 50 there shows that none took place.
    for (int i = 0; i < 12; ++i) m.push_back({{50.0f - 4.0f * static_cast<float>(i), 0, 0}, {}});
    makeEditor({{0, 0, 0}}, m);
    BornPoint* bp = makeBornPoint();
    bp->Init();
    EnemyBornInfo* first = bp->enemyBornInfo.front().get();
    EXPECT_EQ(bp->GetEnemyInfoFar({0, 0, 0}, 100).get(), first);
    EXPECT_FLOAT_EQ(dist(bp->enemyBornInfo.front()), 50) << "no sort";
}

TEST_F(Spawn, TooFewMarkersForTheFirstWaveStillEndsAndPlacesWhatItCan) {
    struct Case {
        int markers, enemyLive;
        size_t placed;
    };
    // Leaving out the three nearest of five would leave two for a wave of three, so near markers
    // must be used as well. With two markers for four enemies, only two are placed, since no
    // marker is used twice.
    for (const Case c : {Case{5, 3, 3}, Case{4, 4, 4}, Case{2, 4, 2}, Case{0, 3, 0}}) {
        // Cleared for each case, so that every short layout has to log its own message.
        logs.clear();
        eng::SceneObject* editor = makeEditor({{0, 0, 0}}, enemyLine(c.markers));
        BornPoint* bp = makeBornPoint();
        bp->InitByEditor(editor);
        auto wave = bp->GetEnemyInfoBegin({0, 0, 0}, c.enemyLive);
        EXPECT_EQ(wave.size(), c.placed) << c.markers << " markers, " << c.enemyLive << " alive";
        std::set<EnemyBornInfo*> distinct;
        for (auto& e : wave) distinct.insert(e.get());
        EXPECT_EQ(distinct.size(), wave.size());
        EXPECT_TRUE(logged("enemy spawn points for a first wave"));
        editor->destroyImmediate();
        bp->gameObject()->destroyImmediate();
    }
}

TEST_F(Spawn, PlayerPointsNeverRepeatAndZeroOrOneMarkerIsHandled) {
    // Two markers: consecutive battles alternate.
    eng::SceneObject* two = makeEditor({{1, 0, 0}, {2, 0, 0}}, {});
    BornPoint* bp = makeBornPoint();
    bp->InitByEditor(two);
    // With two markers, never repeating the last one means strict alternation, which ten further
    // draws confirm.
    int prev = bp->GetPlayerPointIndex();
    for (int i = 0; i < 10; ++i) {
        int next = bp->GetPlayerPointIndex();
        EXPECT_NE(next, prev);
        prev = next;
    }
    // One marker after a scene with more (the stored index is out of range here).
    LastDataManager::lastPlayerBornPosIndex = 1;
    eng::SceneObject* one = makeEditor({{7, 0, 3}}, {});
    one->findChild("BornPoint/Player/P0")->transform().setRotation(eng::Quaternion::euler(0, 45, 0));
    bp->InitByEditor(one);
    // The stored index is still 1 while the table holds one marker. The query must return that
    // marker's 45 degrees instead of reading past the end.
    EXPECT_NEAR(bp->GetCurrentPlayerPointEuler().y, 45, 1e-3);
    // With a single marker the rule against repeats cannot hold, so index 0 is returned and stored
    // in place of the old one.
    EXPECT_EQ(bp->GetPlayerPointIndex(), 0);
    EXPECT_EQ(LastDataManager::lastPlayerBornPosIndex, 0);
    EXPECT_NEAR(bp->GetRandomPlayerPoint().x, 7, 1e-4);
    // None at all.
    eng::SceneObject* none = makeEditor({}, {});
    bp->InitByEditor(none);
    // Without markers there is no valid index: the result is -1, and the rotation is a zero
    // vector.
    EXPECT_EQ(bp->GetPlayerPointIndex(), -1);
    EXPECT_TRUE(logged("no player spawn points"));
    EXPECT_EQ(bp->GetCurrentPlayerPointEuler(), eng::Vector3{});
}

TEST_F(Spawn, CansAndCratesGoToDistinctMarkers) {
    makePools()->pointCanPrefab = eng::SceneObject::createTemplate("Can");
    PoolBehaviour::instance->pointCratePrefab = eng::SceneObject::createTemplate("Crate");
    struct Case {
        int markers;
        int min, max;
    };
    // Five markers give three or four objects; with three or fewer, every marker gets one.
    for (const Case c : {Case{5, 3, 4}, Case{3, 3, 3}, Case{2, 2, 2}, Case{0, 0, 0}}) {
        // The number and the places are drawn at random, hence eight runs for each layout.
        for (int run = 0; run < 8; ++run) {
            eng::SceneObject* editor = makeEditor({{0, 0, 0}}, {}, c.markers, c.markers);
            BornPoint* bp = makeBornPoint();
            bp->InitByEditor(editor);
            auto cans = bp->CreateCans();
            auto crates = bp->CreateCrates();
            EXPECT_GE(static_cast<int>(cans.size()), c.min);
            EXPECT_LE(static_cast<int>(cans.size()), c.max);
            EXPECT_GE(static_cast<int>(crates.size()), c.min);
            std::set<std::pair<float, float>> spots;
            for (auto* o : cans) spots.insert({o->transform().position().x, o->transform().position().z});
            EXPECT_EQ(spots.size(), cans.size());
            // Each can takes its marker out of the table: five markers and four cans leave one.
            // This is what keeps two cans off the same spot.
            EXPECT_EQ(bp->canBornPoint.size(), static_cast<size_t>(c.markers) - cans.size());
            for (auto* o : cans) o->destroyImmediate();
            for (auto* o : crates) o->destroyImmediate();
            editor->destroyImmediate();
            bp->gameObject()->destroyImmediate();
        }
    }
}

// One BornPoint is initialised again and again while the layout grows part by part, so each call
// gets one step further and logs the next thing that is absent.
TEST_F(Spawn, MissingLayoutPartsAreLoggedNotFatal) {
    BornPoint* bp = makeBornPoint();
    bp->Init();
    EXPECT_TRUE(logged("no \"Editor\" object"));
    auto* editor = eng::SceneObject::create("Editor");
    bp->Init();
    EXPECT_TRUE(logged("no \"BornPoint\" under the editor"));
    auto* born = eng::SceneObject::create("BornPoint", editor);
    auto* enemies = eng::SceneObject::create("Enemy", born);
    // This marker has neither an "Enemy" child nor "patrols", yet it still becomes an entry. Its
    // distance is 5, from the sides 3 and 4.
    eng::SceneObject::create("Bare", enemies)->transform().setPosition({3, 0, 4});
    bp->Init();
    EXPECT_TRUE(logged("no \"Player\" markers"));
    EXPECT_TRUE(logged("has no \"Enemy\" child"));
    EXPECT_TRUE(logged("has no \"patrols\""));
    ASSERT_EQ(bp->enemyBornInfo.size(), 1u);
    EXPECT_FLOAT_EQ(dist(bp->enemyBornInfo[0]), 5);
    EXPECT_TRUE(BornPoint::patrolRoute(*bp->enemyBornInfo[0]).empty());
    // The only marker is also the nearest, but it is still handed out, because the wave would
    // otherwise be empty.
    EXPECT_EQ(bp->GetEnemyInfoBegin({0, 0, 0}, 1).size(), 1u);
}

TEST_F(Spawn, PatrolRoutesIncludeWaypointsOfTheSwitchedOffMarkerTree) {
    makeEditor({{0, 0, 0}}, {{{0, 0, 30}, {{1, 0, 30}, {2, 0, 30}, {3, 0, 30}}}});
    BornPoint* bp = makeBornPoint();
    bp->Init();
    auto route = BornPoint::patrolRoute(*bp->enemyBornInfo[0]);
    ASSERT_EQ(route.size(), 3u);
    // The waypoints are inactive once the marker tree is switched off, so the route must be
    // collected without regard to the active state, and in the order listed.
    EXPECT_FALSE(route[0]->activeInHierarchy());
    EXPECT_FLOAT_EQ(route[2]->transform().position().x, 3);
}

}  // namespace
}  // namespace game::test
