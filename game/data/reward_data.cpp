/*
 * Keeps the reward-gun table in step with the clock and with its file. CheckTime walks the rows,
 * reads each collected row's time text through ParseTimeText, resets the rows whose loan is over,
 * and then saves the whole table. TimeText and ParseTimeText are a pair: what one writes the other
 * must read, or the loan ends at the next check. Saving needs LevelControl::pathReward, which
 * InitReward sets before it calls CheckTime.
 */
#include "game/data/reward_data.h"

#include <cstdio>
#include <ctime>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "game/data/data_base.h"
#include "game/data/level_control.h"

namespace game {

void RewardData::SetCurrentIndex() {
    dataBase* db = dataBase::m_this.get();
    indexShow = db ? db->GetRewarID() : 0;
}

void RewardData::ResetRow(RewardInfo& row) {
    row.getState = false;
    row.getProgress = 0;
    row.getedLevel.clear();
}

void RewardData::CheckTime() {
    CheckTime(Clock::now());
}

void RewardData::CheckTime(Clock::time_point now) {
    for (RewardInfo& row : rewardInfos) {
        if (row.getState) {
            const auto collected = ParseTimeText(row.timeStr);
            // An unreadable time, or one in the future (the clock was set back), ends the loan.
            if (!collected || now < *collected || now - *collected >= loanTime) {
                if (!collected)
                    eng::log::warning("reward: row ", row.id, " has an unreadable collection time \"",
                                      row.timeStr, "\"; the loan ends");
                ResetRow(row);
                // ResetRow leaves timeStr alone, so the "not collected" text is put back here.
                row.timeStr = "0";
            }
        }
        // A full bar that was not collected before the table was loaded again starts over
        // (a count past the condition is treated as full).
        if (row.getProgress >= row.getConditionNum && !row.getState) ResetRow(row);
    }
    // Saves even when no row changed, because InitReward relies on this call to write the packaged
    // table over a missing or rejected copy.
    SaveRewardInfo();
}

bool RewardData::SaveRewardInfo() {
    const std::string& path = LevelControl::pathReward;
    if (path.empty()) {
        eng::log::error("reward: the table is not saved: no reward file is known yet");
        return false;
    }
    if (!eng::files::writeTextAtomic(path, eng::json::toJsonText(rewardInfos))) {
        eng::log::error("reward: the table could not be saved to ", path);
        return false;
    }
    return true;
}

// ---- collection time ---------------------------------------------------------------

std::string RewardData::TimeText(Clock::time_point t) {
    const std::time_t secs = Clock::to_time_t(t);
    std::tm local{};
    // The "0" returned on failure is not a time ParseTimeText accepts.
    if (!::localtime_r(&secs, &local)) return "0";
    char base[32];
    char zone[8];
    if (std::strftime(base, sizeof base, "%Y-%m-%dT%H:%M:%S", &local) == 0 ||
        std::strftime(zone, sizeof zone, "%z", &local) != 5)
        return "0";
    // "+0330" -> "+03:30"
    return std::string(base) + std::string(zone, 3) + ":" + std::string(zone + 3, 2);
}

std::optional<RewardData::Clock::time_point> RewardData::ParseTimeText(std::string_view text) {
    const std::string s(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
    // %n stores the number of characters read and does not count towards the 6 fields; 19 is the
    // full length of the date and time.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6 ||
        used != 19)
        return std::nullopt;
    // sscanf accepts signs and blanks inside fields: insist on the exact digit layout.
    for (int i = 0; i < 19; ++i) {
        // The separators need no check of their own: sscanf has matched all five, and with digits
        // required everywhere else they can stand only here.
        const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (!sep && (s[i] < '0' || s[i] > '9')) return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    // Second 60 is let through as a leap second and rolls over into the next minute.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 60) return std::nullopt;
    // The clock counts nanoseconds in 64 bits (about 1678 to 2261): a year far
    // off is refused before any arithmetic, so the loan it claims ends.
    if (y < kEarliestYear || y > kLatestYear) return std::nullopt;

    const std::string_view rest = text.substr(19);
    if (rest.empty()) {  // local time without an offset
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = sec;
        // A negative value makes mktime work out whether daylight saving time applies.
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1)) return std::nullopt;
        return Clock::from_time_t(t);
    }
    int offsetMinutes = 0;
    if (rest != "Z") {
        const bool colon = rest.size() == 6 && rest[3] == ':';
        if (!(colon || rest.size() == 5) || (rest[0] != '+' && rest[0] != '-')) return std::nullopt;
        // Picks the same four digits from "+03:30" and "+0330", stepping over the colon when there
        // is one.
        const char digits[4] = {rest[1], rest[2], rest[colon ? 4 : 3], rest[colon ? 5 : 4]};
        for (char c : digits)
            if (c < '0' || c > '9') return std::nullopt;
        const int oh = (digits[0] - '0') * 10 + (digits[1] - '0');
        const int om = (digits[2] - '0') * 10 + (digits[3] - '0');
        if (oh > 23 || om > 59) return std::nullopt;
        // "+03:30" gives 210 and "-03:30" gives -210.
        offsetMinutes = (rest[0] == '-' ? -1 : 1) * (oh * 60 + om);
    }
    // Subtracting the offset turns local time into UTC: 18:05:09+03:30 becomes 14:35:09.
    const auto utc = std::chrono::sys_days{ymd} + std::chrono::hours{h} + std::chrono::minutes{mi} +
                     std::chrono::seconds{sec} - std::chrono::minutes{offsetMinutes};
    return std::chrono::time_point_cast<Clock::duration>(utc);
}

}  // namespace game
