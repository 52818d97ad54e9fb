/*
 * Predicts what the game would repair in a player's files and reports it as text, writing nothing
 * itself. validateUser fills one UserReport, first from the profile and then from the reward copy,
 * and both checks add to the same two lists. A file that does not exist yet is noted in the
 * summary, not counted as a repair. validateUserCommand prints the result and derives the exit
 * code from the repairs alone.
 */
#include "game/data/validate_user.h"

#include <chrono>
#include <cstdio>
#include <map>

#include "engine/core/files.h"
#include "engine/core/json_record.h"
#include "engine/core/prefs.h"
#include "game/data/data_base.h"
#include "game/data/level_control.h"
#include "game/data/level_data.h"
#include "game/data/reward_data.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// The profile's own rules, as dataBase applies them when it loads.
void checkProfileValues(const std::map<std::string, int>& v, const std::string& file, UserReport& r) {
    // A key that is absent yields the default, so with the default 0 a value never stored passes
    // the range checks below.
    const auto value = [&](const std::string& key, int def) {
        const auto it = v.find(key);
        return it == v.end() ? def : it->second;
    };
    const auto add = [&](const std::string& what) { r.repairs.push_back(file + ": " + what); };
    if (value("gold", 0) < 0) add("gold " + std::to_string(value("gold", 0)) + " is negative; it would read as 0");
    const int grenades = value(dataBase::weaponKey(dataBase::kGrenadeSlot), 0);
    if (grenades < 0) add("grenade count " + std::to_string(grenades) + " is negative; it would read as 0");
    // The number in each pair is an exclusive limit, because the indexes count from 0:
    // lastMapLeftIndex may be 0 to kMapCount - 1.
    for (const auto& [key, count] : {std::pair<const char*, int>{"lastMapLeftIndex", kMapCount},
                                     {"lastMapRightIndex", kLevelsPerMap}}) {
        const int x = value(key, 0);
        if (x < 0 || x >= count)
            add(std::string(key) + " " + std::to_string(x) + " is outside 0.." + std::to_string(count - 1) +
                "; it would read as 0");
    }
    // Here the message only states the finding and, unlike the ones above, promises no replacement
    // value.
    for (const char* key : {dataBase::killEnemyNum, dataBase::headShootNum, dataBase::extraLifeNum})
        if (v.count(key) && value(key, 0) < 0)
            add(std::string(key) + " " + std::to_string(value(key, 0)) + " is negative");
    // A stored 0 and an absent key both count as not owned. A profile without any values is left
    // out, so it is not reported as having lost its weapons.
    if (!v.empty() && (value(dataBase::weaponKey(dataBase::kKnifeSlot), 0) == 0 ||
                       value(dataBase::weaponKey(24), 0) == 0))
        add("a starting weapon is missing; the first-start grant would run again (5 grenades)");
}

void checkProfile(const fs::path& userDir, UserReport& r) {
    const std::string file = (userDir / "prefs.db").string();
    if (!eng::files::exists(file)) {
        r.summary.push_back(file + ": no profile yet (a fresh one is made at the first start)");
        return;
    }
    std::vector<std::string> findings;
    const auto values = eng::Prefs::inspectFile(file, findings);
    // These findings are taken over word for word, ahead of the value checks, which put the file
    // name in front themselves.
    r.repairs.insert(r.repairs.end(), findings.begin(), findings.end());
    // Copies the values into an ordered map, the type checkProfileValues looks keys up in.
    checkProfileValues({values.begin(), values.end()}, file, r);
    r.summary.push_back(file + ": " + std::to_string(values.size()) + " values");
}

void checkRewards(const fs::path& userDir, const fs::path& dataDir, UserReport& r) {
    const fs::path path = userDir / "Reward.json";
    const std::string file = path.string();
    std::error_code ec;
    // With the error code, a missing or unreadable folder ends the loop instead of throwing. rfind
    // at position 0 tests for the prefix only. Leftover saves are reported even when there is no
    // reward copy.
    for (fs::directory_iterator it(userDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(".Reward.json.tmp-", 0) == 0)
            r.repairs.push_back(file + ": an unfinished save " + it->path().filename().string() +
                                " would be removed");

    // Stays empty when the packaged table cannot be read. That failure is not reported here, as
    // this check is about the player's files.
    std::vector<RewardInfo> packaged;
    std::string error;
    if (const auto text = eng::files::readText(dataDir / "Reward.json"))
        eng::json::parseList(*text, packaged, error);
    const auto text = eng::files::readText(path);
    if (!text) {
        r.summary.push_back(file + ": no reward copy yet (the packaged table is copied at the first start)");
        return;
    }
    std::vector<RewardInfo> rows;
    // Without this, an error from the packaged table would be taken for one in the player's copy
    // by the test below.
    error.clear();
    std::string problem;
    // An error text counts as a problem even if parsing returned true. Only a copy read without
    // complaint is compared with the packaged table.
    if (!eng::json::parseList(*text, rows, error) || !error.empty())
        problem = error.empty() ? "it cannot be read" : error;
    else
        problem = LevelControl::rewardCopyProblem(rows, packaged);
    // Returns early because the whole table would be replaced, which makes findings on single rows
    // pointless.
    if (!problem.empty()) {
        r.repairs.push_back(file + ": " + problem + "; the packaged table would replace it");
        return;
    }
    // Taken once, so all rows are judged against the same moment.
    const auto now = RewardData::Clock::now();
    for (const RewardInfo& row : rows) {
        const std::string where = file + ": row " + std::to_string(row.id) + " (" + row.name + ")";
        // A collected row is judged by its time alone; its progress matters only while it is
        // uncollected. With getConditionNum 5, an uncollected row at progress 5 is reported and
        // one at 4 is not.
        if (row.getState) {
            const auto at = RewardData::ParseTimeText(row.timeStr);
            if (!at)
                r.repairs.push_back(where + ": collection time \"" + eng::json::validUtf8(row.timeStr) +
                                    "\" is unreadable or out of range; the loan would end");
            else if (now < *at)
                r.repairs.push_back(where + ": collection time lies in the future; the loan would end");
        } else if (row.getProgress >= row.getConditionNum) {
            r.repairs.push_back(where + ": a full bar never collected; it would start over");
        }
    }
    r.summary.push_back(file + ": " + std::to_string(rows.size()) + " rows");
}

}  // namespace

UserReport validateUser(const fs::path& userDir, const fs::path& dataDir) {
    UserReport r;
    checkProfile(userDir, r);
    checkRewards(userDir, dataDir, r);
    return r;
}

int validateUserCommand(const fs::path& userDir, const fs::path& dataDir) {
    const UserReport r = validateUser(userDir, dataDir);
    for (const std::string& s : r.summary) std::printf("%s\n", s.c_str());
    for (const std::string& s : r.repairs) std::printf("would repair: %s\n", s.c_str());
    // The temporary strings behind these c_str() calls live until the end of the whole statement,
    // so they must stay inside the call.
    std::printf("player files in %s: %s\n", userDir.string().c_str(),
                r.ok() ? "nothing to repair" : (std::to_string(r.repairs.size()) + " to repair").c_str());
    return r.ok() ? 0 : 1;
}

}  // namespace game
