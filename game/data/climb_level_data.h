#pragma once
// The Climb floor table (Climb.json), the current floor, and the record of
// one queued Climb enemy.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/json_record.h"

namespace game {

// One Climb floor: an element of the "Climb" array of Climb.json.
struct ClimbLevelInfo {
    std::int32_t floor_ = 0;  // 1-based; the key of the row
    std::int32_t map = 0;     // layouts to choose from; 0 or less = layout 0
    std::int32_t mode = 0;
    std::int32_t enemyLiving = 0;  // enemies alive at once
    std::int32_t enemyAK = 0;
    std::int32_t enemyRocket = 0;
    std::int32_t enemyZombie = 0;
    std::int32_t enemyZombieRange = 0;
    std::int32_t enemyZombieBoss = 0;
    std::int32_t enemyZombieBossRange = 0;
    std::int32_t enemyBoss = 0;
    float multipleHP = 0;
    float multipleDamage = 0;

    // Enemies of every kind on the floor (64-bit, so huge counts cannot overflow).
    std::int64_t enemyTotal() const;
};
VS_JSON_RECORD(ClimbLevelInfo, floor_, map, mode, enemyLiving, enemyAK, enemyRocket, enemyZombie,
               enemyZombieRange, enemyZombieBoss, enemyZombieBossRange, enemyBoss, multipleHP, multipleDamage)

struct ClimbLevelData {
    ClimbLevelData() = delete;
    // Rows of Climb.json in file order.
    static inline std::vector<ClimbLevelInfo> climbLevelInfos;
    // Current floor number (incremented when a floor is entered).
    static inline std::int32_t floor_ = 1;
    // Cached row of the current floor (a copy, so appending rows never invalidates it).
    static inline std::optional<ClimbLevelInfo> currentFloorData;

    // The row of floor_. Floors past the end of the table repeat the last row
    // found; with no row found yet, an all-zero row (logged: such a floor can
    // never be cleared).
    static const ClimbLevelInfo& GetCurrentFloorData();
    // currentFloorData = none, floor_ = 0 (a run starts at floor 1 after the first increment).
    static void ResetClimbLevelInfo();
};

// One queued Climb enemy.
struct EnemyInfo {
    std::int32_t type = 0;         // an EnemyType value
    std::int32_t attackRange = 0;  // 1 = ranged zombie or zombie boss
    float multipleHP = 1;
    float multipleDamage = 1;
};

}  // namespace game
