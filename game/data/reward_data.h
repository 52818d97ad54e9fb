#pragma once
// The reward-gun table (Reward.json). It is also progress data: the player's
// copy lives in the user data folder and is rewritten on every change.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_record.h"

namespace game {

// One reward-gun row. Written back with the members in this order.
struct RewardInfo {
    std::int32_t id = 0;
    std::string name;                  // weapon object name; the last row pays gold instead
    bool getState = false;             // collected (on loan)
    std::int32_t getConditionNum = 0;  // won levels that fill the bar
    std::int32_t getProgress = 0;      // won levels counted so far
    std::int64_t lastTime = 0;
    std::string timeStr = "0";  // collection time (see RewardData::TimeText), "0" when not collected
    std::vector<std::string> getedLevel;  // global level indices already counted, in decimal
};
VS_JSON_RECORD(RewardInfo, id, name, getState, getConditionNum, getProgress, lastTime, timeStr, getedLevel)

struct RewardData {
    using Clock = std::chrono::system_clock;

    RewardData() = delete;

    // Row shown on the results screen.
    static inline std::int32_t indexShow = 0;
    static inline std::vector<RewardInfo> rewardInfos;

    // A collected reward is lent for this long.
    static constexpr std::chrono::minutes loanTime{10};
    // Years a collection time may name.
    static constexpr int kEarliestYear = 1970;
    static constexpr int kLatestYear = 2199;

    // indexShow = the profile's reward row (0 while there is no profile).
    static void SetCurrentIndex();
    // Expires collected rows (loan over, or a collection time that cannot be
    // read or lies in the future) and restarts full rows that were never
    // collected; then saves the table.
    static void CheckTime();
    static void CheckTime(Clock::time_point now);
    // Writes the whole table to the writable reward file (atomically). Returns
    // false, with the reason logged, when it could not be saved.
    static bool SaveRewardInfo();

    // Puts a row back to collecting: not collected, no progress, no level counted.
    static void ResetRow(RewardInfo& row);

    // The collection-time text: ISO-8601 local time with its UTC offset,
    // "2025-03-21T18:05:09+03:30".
    static std::string TimeText(Clock::time_point t);
    // Reads TimeText's form back (also without the offset, as local time, or
    // with "Z"); nullopt for anything else, and for a year outside
    // kEarliestYear..kLatestYear.
    static std::optional<Clock::time_point> ParseTimeText(std::string_view text);
};

}  // namespace game
