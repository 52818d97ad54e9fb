/*
 * Builds a JSON snapshot of the shared game state by reading static members directly, so it needs
 * no live component and changes nothing. The battle and screen state goes into one object and the
 * table sizes into another, and both are then nested in the result beside the Climb floor, the
 * reward row and the reward file path.
 */
#include "game/data/state_json.h"

#include "game/data/addition_data.h"
#include "game/data/climb_level_data.h"
#include "game/data/last_data_manager.h"
#include "game/data/level_control.h"
#include "game/data/level_data.h"
#include "game/data/reward_data.h"

namespace game {

nlohmann::json stateToJson() {
    using L = LastDataManager;
    // The target enemy is written as its object name, or as JSON null when none is held.
    nlohmann::json shared = {
        {"gameMode", static_cast<int>(L::gameMode)},
        {"gameModeName", gameModeName(L::gameMode)},
        {"lastPlayerBornPosIndex", L::lastPlayerBornPosIndex},
        {"sensitivity", L::sensitivity},
        {"bPlayerDie", L::bPlayerDie},
        {"bWin", L::bWin},
        {"bLose", L::bLose},
        {"bOpenLeftAttack", L::bOpenLeftAttack},
        {"playerGunCurrentIndex", L::playerGunCurrentIndex},
        {"lastAddHistoryKIllNum", L::lastAddHistoryKIllNum},
        {"lastAddHistoryHeadShootNum", L::lastAddHistoryHeadShootNum},
        {"playerAmiTarget",
         L::playerAmiTarget ? nlohmann::json(L::playerAmiTarget->name()) : nlohmann::json()},
        {"isAutoMaticFire", L::isAutoMaticFire},
        {"winCount", L::winCount},
        {"bAimAssist", L::bAimAssist},
    };
    // Row counts stand in for the rows themselves; 0 means the table holds nothing.
    nlohmann::json tables = {
        {"levelDataInfos", LevelData::levelDataInfos.size()},
        {"climbLevelInfos", ClimbLevelData::climbLevelInfos.size()},
        {"additionInfos", AdditionData::additionInfos.size()},
        {"rewardInfos", RewardData::rewardInfos.size()},
    };
    return {
        {"LastDataManager", std::move(shared)},   {"tables", std::move(tables)},
        {"climbFloor", ClimbLevelData::floor_},   {"rewardIndexShow", RewardData::indexShow},
        {"pathReward", LevelControl::pathReward},
    };
}

}  // namespace game
