// The small records and holders: level rows, Climb floor lookups, game modes,
// the shared state and its driver view.
#include "data_fixture.h"
#include "engine/core/time.h"
#include "game/data/game_mode.h"
#include "game/data/game_rate.h"
#include "game/data/state_json.h"

namespace game::test {
namespace {

// Map and level count from 1 while the global index counts from 0 with 30 levels to a map, so map
// 2 level 5 becomes 30 + 4 = 34, and the last level, map 6 level 30, becomes 150 + 29 = 179.
TEST(LevelRecords, MapInfoFromARow) {
    LevelDataInfo row;
    row.map = 2;
    row.level = 5;
    row.bossLevel = 2;
    row.enemyNumLive = 4;
    row.enemyNumAll = 10;
    row.enemyHP = 300;
    row.enemyDamageMin = 3;
    row.enemyDamageMax = 6.5f;
    row.time_ = 150;
    row.goldReward = 31;
    const MapInfo m = MapInfo::From(row);
    EXPECT_EQ(m.levelIndex, 34);
    // The row holds seconds and MapInfo holds minutes: 150 / 60 = 2.5.
    EXPECT_FLOAT_EQ(m.limitTime, 2.5f);
    EXPECT_EQ(m.mapIndex, 2);
    EXPECT_EQ(m.bossLevel, 2);
    EXPECT_EQ(m.gold, 31);
    EXPECT_EQ(m.everyLivingCount, 4);
    EXPECT_EQ(m.enemyCountAll, 10);
    EXPECT_EQ(m.enemyHP, 300);
    EXPECT_FLOAT_EQ(m.minAp, 3);
    EXPECT_FLOAT_EQ(m.maxAp, 6.5f);
    EXPECT_EQ(globalLevelIndex(1, 1), 0);
    EXPECT_EQ(globalLevelIndex(6, 30), 179);
}

TEST(GameModes, ValuesAndStoredKey) {
    EXPECT_EQ(static_cast<int>(GameMode::NONE), 0);
    EXPECT_EQ(static_cast<int>(GameMode::NORMAL), 1);
    EXPECT_EQ(static_cast<int>(GameMode::CLIMB), 2);
    // The stored number is not the enum value. Stored 0 means NORMAL, and a stored 1 gives CLIMB
    // although NORMAL itself is 1. Out-of-range values such as -1 and 7 also fall to CLIMB.
    EXPECT_EQ(gameModeFromStored(0), GameMode::NORMAL);
    for (int stored : {1, 2, -1, 7}) EXPECT_EQ(gameModeFromStored(stored), GameMode::CLIMB) << stored;
}

class FloorTest : public DataTest {
  protected:
    // Fills consecutive floors. enemyAK repeats the floor number, so a test can tell which row it
    // got, and multipleHP grows by 0.01 a floor, reaching 1.5 on floor 50.
    static void table(int first, int last) {
        for (int f = first; f <= last; ++f) {
            ClimbLevelInfo r;
            r.floor_ = f;
            r.enemyLiving = 2;
            r.enemyAK = f;
            r.multipleHP = 1.0f + f / 100.0f;
            ClimbLevelData::climbLevelInfos.push_back(r);
        }
    }
    // Sets the shared floor before asking for its row and leaves it set, so a later direct call to
    // GetCurrentFloorData still works on that floor.
    static int rowAt(int floor) {
        ClimbLevelData::floor_ = floor;
        return ClimbLevelData::GetCurrentFloorData().floor_;
    }
};

TEST_F(FloorTest, FloorsPastTheTableRepeatTheLastRow) {
    table(1, 50);
    EXPECT_EQ(rowAt(49), 49);
    EXPECT_EQ(rowAt(50), 50);
    EXPECT_EQ(rowAt(51), 50);
    EXPECT_EQ(rowAt(80), 50);
    // The floor is still 80 from the call above, so the whole last row is repeated, enemy counts
    // included, and not just its floor number.
    EXPECT_EQ(ClimbLevelData::GetCurrentFloorData().enemyAK, 50);
    EXPECT_TRUE(errors.empty());
    // The reset has to clear both the floor number and the remembered row, or the next run would
    // start from the old one.
    ClimbLevelData::ResetClimbLevelInfo();
    EXPECT_EQ(ClimbLevelData::floor_, 0);
    EXPECT_FALSE(ClimbLevelData::currentFloorData);
}

TEST_F(FloorTest, NoRowForFloorOneGivesALoggedEmptyRow) {
    table(2, 5);
    // The comma expression sets the floor first and then fetches the row, because the lookup reads
    // the shared floor and takes no argument.
    const ClimbLevelInfo& r = (ClimbLevelData::floor_ = 1, ClimbLevelData::GetCurrentFloorData());
    EXPECT_EQ(r.floor_, 0);
    EXPECT_EQ(r.enemyTotal(), 0);
    EXPECT_EQ(r.enemyLiving, 0);
    EXPECT_FLOAT_EQ(r.multipleHP, 0);
    EXPECT_TRUE(logged("no row for floor 1"));
    EXPECT_EQ(rowAt(2), 2);  // the table takes over once it has the floor
}

// The row asks for 3 living enemies but leaves its enemy counts at their defaults. The row is
// still returned, and the log is the only sign of the problem.
TEST_F(FloorTest, AFloorWithoutEnemiesIsLogged) {
    ClimbLevelInfo r;
    r.floor_ = 1;
    r.enemyLiving = 3;
    ClimbLevelData::climbLevelInfos = {r};
    EXPECT_EQ(rowAt(1), 1);
    EXPECT_TRUE(logged("floor 1 has no enemies"));
}

TEST_F(DataTest, SharedStateStartsAtItsDefaultsAndReachesTheDriver) {
    EXPECT_EQ(LastDataManager::gameMode, GameMode::NONE);
    EXPECT_EQ(LastDataManager::lastPlayerBornPosIndex, -1);
    EXPECT_EQ(LastDataManager::playerGunCurrentIndex, -1);
    EXPECT_TRUE(LastDataManager::isAutoMaticFire);
    EXPECT_TRUE(LastDataManager::bAimAssist);

    LastDataManager::gameMode = GameMode::CLIMB;
    LastDataManager::winCount = 3;
    auto* enemy = eng::SceneObject::create("EnemyAK");
    LastDataManager::playerAmiTarget = enemy;
    // Only the table sizes matter here, since the driver view reports a count for each table and
    // the rows can stay at their defaults.
    LevelData::levelDataInfos.resize(180);
    RewardData::rewardInfos.resize(5);
    const nlohmann::json s = stateToJson();
    const nlohmann::json& shared = s["LastDataManager"];
    EXPECT_EQ(shared.size(), 15u);  // every member, plus the mode's name
    EXPECT_EQ(shared["gameMode"], 2);
    EXPECT_EQ(shared["gameModeName"], "CLIMB");
    EXPECT_EQ(shared["winCount"], 3);
    EXPECT_EQ(shared["playerAmiTarget"], "EnemyAK");
    EXPECT_EQ(shared["sensitivity"], 0.0);
    EXPECT_EQ(s["tables"]["levelDataInfos"], 180);
    EXPECT_EQ(s["tables"]["rewardInfos"], 5);
    EXPECT_EQ(s["tables"]["climbLevelInfos"], 0);

    // The target is not cleared by hand. Once the object is destroyed, the shared state must read
    // it as null, so the next view shows null and not a stale name.
    enemy->destroyImmediate();
    EXPECT_TRUE(stateToJson()["LastDataManager"]["playerAmiTarget"].is_null());
}

TEST_F(DataTest, GameRateSetsTheMenuFrameRate) {
    eng::Time::setTargetFrameRate(60);
    // No frame runs between adding the component and the check, so GameRate must lower the rate
    // from 60 to 30 as soon as it is added.
    eng::SceneObject::create("PersistentRoot")->addComponent<GameRate>();
    EXPECT_EQ(eng::Time::targetFrameRate(), 30);
}

}  // namespace
}  // namespace game::test
