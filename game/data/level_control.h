#pragma once
// Loads the four data tables when the persistent interface root is created:
// the level, Climb floor and addition tables from the packaged data folder,
// the reward table from the player's writable copy (first filled from the
// packaged one). The files are local, so every load completes before the first
// frame and no screen ever sees a half-loaded table.
#include <filesystem>
#include <string>

#include "engine/core/component.h"

namespace game {

class LevelControl : public eng::Component {
    VS_COMPONENT(LevelControl)

    // Full path of the writable reward file once known.
    static inline std::string pathReward;

    // InitMap, InitReward, InitClimb, InitAddition, in this order.
    void onCreate() override;

    // Each appends the rows of its packaged file to its holder; a missing or
    // broken file is logged as "error : " + path.
    static void InitMap();
    static void InitClimb();
    static void InitAddition();
    // Reads the writable reward file, or the packaged table when the writable
    // copy is missing, empty, broken or does not match the packaged rows; then
    // runs RewardData::CheckTime, which saves it.
    static void InitReward();

    // The packaged and the writable location of the reward table.
    static std::filesystem::path packagedRewardPath();
    static std::filesystem::path userRewardPath();
};

}  // namespace game
