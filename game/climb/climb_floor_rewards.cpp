/*
 * Walks the reward table against the live profile, so reaching floor 100 can grant both weapons in
 * one call.
 */
#include "game/climb/climb_floor_rewards.h"

#include "game/data/data_base.h"

namespace game {

void grantClimbFloorWeapons(int floor) {
    dataBase* db = dataBase::m_this.get();
    if (!db) return;
    for (const ClimbFloorReward& r : kClimbFloorRewards)
        if (floor >= r.floor && db->weapons[static_cast<size_t>(r.slot)] == 0) db->gainWeapon(r.arsenalIndex);
}

}  // namespace game
