#pragma once
// The Normal-mode level table (Data.json) and the level record the battle
// manager builds from each row.
#include <cstdint>
#include <vector>

#include "engine/core/json_record.h"

namespace game {

inline constexpr int kMapCount = 6;
inline constexpr int kLevelsPerMap = 30;
inline constexpr int kLevelCount = kMapCount * kLevelsPerMap;  // global indices 0..179

// Global level index of a 1-based map and 1-based level (map 1 level 1 = 0).
constexpr int globalLevelIndex(int map, int level) {
    return level + 30 * map - 31;
}

// One Normal-mode level: an element of the "TemplateLevel" array of Data.json.
struct LevelDataInfo {
    std::int32_t map = 0;           // 1..6
    std::int32_t level = 0;         // 1..30 within the map
    std::int32_t bossLevel = 0;     // 0 soldiers, 1 boss wave, 2 zombies
    std::int32_t enemyNumLive = 0;  // enemies alive at once
    std::int32_t enemyNumAll = 0;   // enemies to kill to win
    std::int32_t enemyHP = 0;
    float enemyDamageMin = 0;
    float enemyDamageMax = 0;
    bool timePassIsOpen = false;
    float time_ = 0;  // time limit in seconds
    std::int32_t goldReward = 0;
};
VS_JSON_RECORD(LevelDataInfo, map, level, bossLevel, enemyNumLive, enemyNumAll, enemyHP, enemyDamageMin,
               enemyDamageMax, timePassIsOpen, time_, goldReward)

struct LevelData {
    LevelData() = delete;
    // Rows of Data.json in file order.
    static inline std::vector<LevelDataInfo> levelDataInfos;
};

// One level as the battle manager uses it.
struct MapInfo {
    std::int32_t mapIndex = 0;
    std::int32_t levelIndex = 0;  // global level index
    std::int32_t bossLevel = 0;
    std::int32_t gold = 0;
    std::int32_t everyLivingCount = 0;
    std::int32_t enemyCountAll = 0;
    float limitTime = 0;  // minutes
    float minAp = 0;
    float maxAp = 0;
    std::int32_t enemyHP = 0;

    static MapInfo From(const LevelDataInfo& row);
};
VS_JSON_RECORD(MapInfo, mapIndex, levelIndex, bossLevel, gold, everyLivingCount, enemyCountAll, limitTime,
               minAp, maxAp, enemyHP)

}  // namespace game
