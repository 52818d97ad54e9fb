/*
 * Finds the row of the current Climb floor and keeps a copy. That copy doubles as the fallback:
 * past the table's end the last floor found goes on being used.
 */
#include "game/data/climb_level_data.h"

#include "engine/core/log.h"

namespace game {

std::int64_t ClimbLevelInfo::enemyTotal() const {
    // The first term is widened, so every addition after it runs in 64 bits.
    return std::int64_t{enemyAK} + enemyRocket + enemyZombie + enemyZombieRange + enemyZombieBoss +
           enemyZombieBossRange + enemyBoss;
}

namespace {

// A floor without enemies, or with none allowed alive, can never be cleared.
void reportUnplayable(const ClimbLevelInfo& row, int floor) {
    if (row.enemyTotal() <= 0)
        eng::log::error("Climb: floor ", floor, " has no enemies; it can never be cleared");
    else if (row.enemyLiving < 1)
        eng::log::error("Climb: floor ", floor, " allows ", row.enemyLiving,
                        " enemies alive at once; it can never be cleared");
}

}  // namespace

const ClimbLevelInfo& ClimbLevelData::GetCurrentFloorData() {
    if (currentFloorData && currentFloorData->floor_ == floor_) return *currentFloorData;
    for (const ClimbLevelInfo& row : climbLevelInfos) {
        if (row.floor_ == floor_) {
            currentFloorData = row;
            reportUnplayable(row, floor_);
            return *currentFloorData;
        }
    }
    // A row cached for an earlier floor skips this and is returned as it is.
    if (!currentFloorData) {
        eng::log::error("Climb: no row for floor ", floor_, " in a table of ", climbLevelInfos.size(),
                        " rows; the floor gets an empty row");
        currentFloorData = ClimbLevelInfo{};
    }
    return *currentFloorData;
}

void ClimbLevelData::ResetClimbLevelInfo() {
    // Dropping the copy keeps a new run from falling back on the previous run's row.
    currentFloorData.reset();
    floor_ = 0;
}

}  // namespace game
