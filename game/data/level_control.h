#pragma once
// Loads the four data tables when the persistent interface root is created:
// the level, Climb floor and addition tables from the packaged data folder,
// the reward table from the player's writable copy (first filled from the
// packaged one). The files are local, so every load completes before the first
// frame and no screen ever sees a half-loaded table.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

struct RewardInfo;

class LevelControl : public eng::Component {
    VS_COMPONENT(LevelControl)

    // Full path of the writable reward file once known.
    static inline std::string pathReward;

    // InitMap, InitReward, InitClimb, InitAddition, in this order, then
    // WarnAboutData.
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
    // Logs a warning for each problem the data validator finds in the
    // packaged data folder (the tables load all the same).
    static void WarnAboutData();

    // Why the player's reward copy `rows` cannot be used, or empty when it
    // can. `packaged` may be empty (packaged table unreadable): then only the
    // rows themselves count.
    static std::string rewardCopyProblem(const std::vector<RewardInfo>& rows, const std::vector<RewardInfo>& packaged);

    // The packaged and the writable location of the reward table.
    static std::filesystem::path packagedRewardPath();
    static std::filesystem::path userRewardPath();
};

}  // namespace game
