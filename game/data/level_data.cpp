/*
 * Turns a row of the level table into the battle manager's record.
 */
#include "game/data/level_data.h"

namespace game {

MapInfo MapInfo::From(const LevelDataInfo& row) {
    MapInfo m;
    m.mapIndex = row.map;
    // Map 2 level 3 gives 3 + 60 - 31 = 32.
    m.levelIndex = globalLevelIndex(row.map, row.level);
    m.bossLevel = row.bossLevel;
    m.gold = row.goldReward;
    m.everyLivingCount = row.enemyNumLive;
    m.enemyCountAll = row.enemyNumAll;
    // Seconds become minutes: 90 gives 1.5.
    m.limitTime = row.time_ / 60.0f;
    m.minAp = row.enemyDamageMin;
    m.maxAp = row.enemyDamageMax;
    m.enemyHP = row.enemyHP;
    return m;
}

}  // namespace game
