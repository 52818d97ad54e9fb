/*
 * Reads the level, climb, addition and reward tables plus the battle map files, and collects rule
 * violations as text lines instead of stopping at the first one. Each table checker goes through
 * readRows, which parses the file and maps its rows strictly, then tests the mapped records one by
 * one and against each other. They share one DataReport: a Sink appends to its problems, and each
 * checker ends with a summary line. validateData runs the four checkers in turn and
 * validateDataCommand turns the report into output and an exit code. unplayableReason stands apart
 * as a quick, lenient test that only asks whether one level row can be used.
 */
#include "game/data/validate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/core/files.h"
#include "engine/core/json_record.h"
#include "engine/core/log.h"
#include "game/data/addition_data.h"
#include "game/data/climb_level_data.h"
#include "game/data/level_data.h"
#include "game/data/reward_data.h"

namespace game {

namespace fs = std::filesystem;

namespace {

constexpr int kMinClimbFloors = 100;
constexpr int kAddTypes = 11;  // AddType 1..11
constexpr int kMinRewardRows = 4;
constexpr int kMaxRewardRows = 6;
constexpr int kSpawnPointsSpare = 3;  // a battle scene needs live enemies + 3 spawn points
// Gold prices of the arsenal's guns (the knife and the pistol are owned from the start).
constexpr int kArsenalGunsTotal = 8000 + 12000 + 25000 + 30000 + 20000 + 50000 + 15000 + 35000;
// This and kDearestGun repeat the lowest and highest price in the kArsenalGunsTotal sum (195000 in
// all), so a price change has to be made in each place it appears.
constexpr int kCheapestGun = 8000;
constexpr int kDearestGun = 50000;

// The match is exact and case-sensitive against kRewardWeaponNames, so a new lendable weapon must
// be added to that list before a reward row may name it.
bool isRewardWeapon(const std::string& name) {
    return std::find(kRewardWeaponNames.begin(), kRewardWeaponNames.end(), name) != kRewardWeaponNames.end();
}

// Collects problems with a fixed prefix for the file.
struct Sink {
    // A reference into the report's problems, so a Sink must not outlive the DataReport it was
    // made from.
    std::vector<std::string>& out;
    std::string file;
    template <class... A>
    void add(const std::string& where, A&&... parts) {
        // Builds "file: where: text", for example "Data.json: TemplateLevel[17] (map 1 level 18):
        // enemyHP 0 is below 1". An empty where drops the middle part, for problems of the whole
        // file.
        out.push_back(file + ": " + (where.empty() ? "" : where + ": ") +
                      eng::log::concat(std::forward<A>(parts)...));
    }
};

// Takes the names from the record's own visitor, run over a default-made record whose values are
// ignored, so the strict check follows the record type when a member is added or removed.
template <class T>
std::vector<std::string> memberNames() {
    std::vector<std::string> names;
    T rec{};
    vsJsonRecordVisit(rec, [&](const char* n, auto&) { names.emplace_back(n); });
    return names;
}

// Maps one row strictly: it must be an object with exactly the record's members,
// each of the right type. Missing or unknown members are reported but the row
// is still checked further; a row that does not map at all gives nullopt.
template <class T>
std::optional<T> strictRow(const nlohmann::json& j, const std::string& where, Sink& sink) {
    // This must come first, because the member loops below treat the value as an object with keys.
    if (!j.is_object()) {
        sink.add(where, "not a JSON object");
        return std::nullopt;
    }
    const auto names = memberNames<T>();
    // Both directions are compared, so a misspelt key shows up twice: once as the missing member
    // and once as the unknown one.
    for (const std::string& n : names)
        if (!j.contains(n)) sink.add(where, "member '", n, "' is missing");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(names.begin(), names.end(), it.key()) == names.end())
            sink.add(where, "unknown member '", it.key(), "'");
    T row{};
    std::string why;
    // Only a failed mapping drops the row. The findings above are already in the sink by then, so
    // one bad row can produce several lines.
    if (!eng::json::fromJson(j, row, why)) {
        sink.add(where, why);
        return std::nullopt;
    }
    return row;
}

// A member of a raw row as text ("?" when it is not there), for naming the row.
std::string rawText(const nlohmann::json& j, const char* key) {
    // The contains test has to come before the lookup, since indexing a const JSON object with an
    // absent key is undefined behaviour.
    if (!j.is_object() || !j.contains(key)) return "?";
    const nlohmann::json& v = j[key];
    if (v.is_string()) return v.get<std::string>();
    // A label names the row; a list or an object in that place is shown by its kind alone.
    return v.is_structured() ? std::string("<") + v.type_name() + ">" : v.dump();
}

template <class T>
struct Row {
    // Position in the file's array, not in the vector of mapped rows. The two differ once a row
    // has been dropped, so checks on order and messages must use this one.
    std::size_t index;
    T rec;
    std::string where;  // "TemplateLevel[17] (map 1 level 18)"
};

// The text of a data file parsed as JSON, or nullopt (reported).
std::optional<nlohmann::json> readJson(const fs::path& path, Sink& sink) {
    const auto text = eng::files::readText(path);
    if (!text) {
        sink.add("", "missing or unreadable (", path.string(), ")");
        return std::nullopt;
    }
    nlohmann::json j;
    std::string why;
    if (!eng::json::parse(*text, j, why)) {
        sink.add("", "not valid JSON (", why, ")");
        return std::nullopt;
    }
    return j;
}

// The rows of the array `member` (the top-level array when null), each mapped
// strictly and named by `label`(position, raw row).
template <class T, class Label>
std::vector<Row<T>> readRows(const fs::path& path, const char* member, Sink& sink, std::size_t& total,
                             Label&& label) {
    std::vector<Row<T>> rows;
    total = 0;
    auto j = readJson(path, sink);
    if (!j) return rows;
    // Points into j, so j has to stay alive and unchanged until the loop below is done.
    const nlohmann::json* list = &*j;
    if (member) {
        // Anything but an object gets the end iterator, so a wrong top-level type and an absent
        // member end in the same report.
        const auto it = j->is_object() ? j->find(member) : j->end();
        if (it == j->end() || !it->is_array()) {
            sink.add("", "no \"", member, "\" array");
            return rows;
        }
        list = &*it;
    } else if (!j->is_array()) {
        sink.add("", "not a JSON array of rows");
        return rows;
    }
    // Counts the rows in the file, including those that fail to map. Callers compare it with
    // rows.size() to learn whether some were dropped.
    total = list->size();
    for (std::size_t i = 0; i < list->size(); ++i) {
        // The label is made from the raw row before mapping, so a row that cannot be mapped can
        // still be named. It is moved into the Row only after strictRow has used it.
        std::string where = label(i, (*list)[i]);
        if (auto rec = strictRow<T>((*list)[i], where, sink))
            rows.push_back({i, std::move(*rec), std::move(where)});
    }
    return rows;
}

// A marker list of a map file: an array of objects whose "pos" is [x, y, z].
bool markersUsable(const nlohmann::json& j, const char* key, std::size_t atLeast, Sink& sink) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) {
        sink.add("", "no \"", key, "\" list");
        return false;
    }
    if (it->size() < atLeast) {
        sink.add("", "\"", key, "\" has ", it->size(), " markers, expected at least ", atLeast);
        return false;
    }
    // The first bad marker ends the check, so a list yields at most one such line however many of
    // its markers are malformed.
    for (std::size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& m = (*it)[i];
        const nlohmann::json* pos = m.is_object() && m.contains("pos") ? &m["pos"] : nullptr;
        bool ok = pos && pos->is_array() && pos->size() == 3;
        // The ok in the loop condition keeps a null or short pos from being indexed and stops at
        // the first coordinate that is not a finite number.
        for (std::size_t k = 0; ok && k < 3; ++k) ok = (*pos)[k].is_number() && std::isfinite((*pos)[k].get<double>());
        if (!ok) {
            sink.add(std::string(key) + "[" + std::to_string(i) + "]", "\"pos\" is not [x, y, z]");
            return false;
        }
    }
    return true;
}

// Checks the six battle map files (present, JSON, player and enemy markers)
// and returns the fewest enemy spawn markers over them, or nullopt when a map
// is unusable (reported).
std::optional<int> fewestEnemyMarkers(const fs::path& dataDir, DataReport& report) {
    std::optional<int> fewest;
    bool allUsable = true;
    // An unusable map only sets allUsable to false and the loop goes on, so the problems of the
    // remaining maps are still reported in the same run.
    for (int v = 0; v < kMapCount; ++v) {
        const std::string name = "map_" + std::to_string(v) + ".json";
        Sink sink{report.problems, "maps/" + name};
        const auto j = readJson(dataDir / "maps" / name, sink);
        if (!j) {
            allUsable = false;
            continue;
        }
        if (!j->is_object()) {
            sink.add("", "not a JSON object");
            allUsable = false;
            continue;
        }
        const bool players = markersUsable(*j, "player", 1, sink);
        // The player result is computed beforehand and the enemy check stands first in the
        // condition, so neither is short-circuited and a map with two bad lists gets both reports.
        if (!markersUsable(*j, "enemy", 1, sink) || !players) {
            allUsable = false;
            continue;
        }
        const int n = static_cast<int>((*j)["enemy"].size());
        fewest = fewest ? std::min(*fewest, n) : n;
    }
    // With one map unusable, the minimum over the others could be too high, so no number is given
    // and the caller skips its spawn point check.
    return allUsable ? fewest : std::nullopt;
}

// ---- Data.json ----------------------------------------------------------------------

void checkLevels(const fs::path& dir, DataReport& report) {
    Sink sink{report.problems, "Data.json"};
    std::size_t total = 0;
    const auto rows = readRows<LevelDataInfo>(
        dir / "Data.json", "TemplateLevel", sink, total, [](std::size_t i, const nlohmann::json& j) {
            return "TemplateLevel[" + std::to_string(i) + "] (map " + rawText(j, "map") + " level " +
                   rawText(j, "level") + ")";
        });
    if (total != kLevelCount) sink.add("", total, " levels, expected ", kLevelCount);

    // Read once before the row loop, because the smallest marker count is the limit for each level
    // whatever its map. Problems of the map files therefore come before those of the single rows.
    const std::optional<int> markers = fewestEnemyMarkers(dir, report);
    std::map<int, std::size_t> seen;  // global index -> row
    struct MapSums {
        double hp = 0, damage = 0, all = 0;
        int rows = 0, gold = 0;
        std::set<int> kinds;
    };
    // Indexed by map - 1 and filled only from rows whose map and level are in range.
    std::array<MapSums, kMapCount> sums{};
    long long goldTotal = 0;

    for (const auto& [i, r, where] : rows) {
        // Guards both globalLevelIndex and the index into sums below. A row outside the ranges is
        // reported here but still goes through the value checks.
        const bool placed = r.map >= 1 && r.map <= kMapCount && r.level >= 1 && r.level <= kLevelsPerMap;
        if (!placed) sink.add(where, "map must be 1..", kMapCount, " and level 1..", kLevelsPerMap);
        if (placed) {
            const int g = globalLevelIndex(r.map, r.level);
            // emplace keeps the first entry, so the message names the row that claimed the index
            // first, and a third duplicate is also reported against that one.
            if (auto [it, fresh] = seen.emplace(g, i); !fresh)
                sink.add(where, "global level index ", g, " is already used by TemplateLevel[", it->second,
                         "]");
        }
        if (r.bossLevel < 0 || r.bossLevel > 2)
            sink.add(where, "bossLevel ", r.bossLevel, " is not 0, 1 or 2");
        if (r.enemyNumLive < 1) sink.add(where, "enemyNumLive ", r.enemyNumLive, " is below 1");
        if (r.enemyNumLive > r.enemyNumAll)
            sink.add(where, "enemyNumLive ", r.enemyNumLive, " exceeds enemyNumAll ", r.enemyNumAll);
        // For example, 8 live enemies need 8 + 3 = 11 markers, so a smallest map with 10 is
        // reported and one with 11 passes.
        if (markers && r.enemyNumLive + kSpawnPointsSpare > *markers)
            sink.add(where, "enemyNumLive ", r.enemyNumLive, " needs ", r.enemyNumLive + kSpawnPointsSpare,
                     " enemy spawn points; the battle maps have ", *markers);
        if (r.enemyHP < 1) sink.add(where, "enemyHP ", r.enemyHP, " is below 1");
        // Written as negated comparisons so that a NaN, for which any ordering test is false, is
        // reported as well.
        if (!(r.enemyDamageMin > 0) || !(r.enemyDamageMin <= r.enemyDamageMax))
            sink.add(where, "damage range ", r.enemyDamageMin, "..", r.enemyDamageMax,
                     " is not 0 < min <= max");
        if (!(r.time_ >= 60)) sink.add(where, "time_ ", r.time_, " is below 60 s");
        if (r.goldReward < 1) sink.add(where, "goldReward ", r.goldReward, " is below 1");
        if (r.goldReward > kDearestGun)
            sink.add(where, "goldReward ", r.goldReward, " is more than the dearest gun (", kDearestGun, ")");
        if (placed) {
            MapSums& s = sums[r.map - 1];
            s.hp += r.enemyHP;
            s.damage += r.enemyDamageMax;
            s.all += r.enemyNumAll;
            // A negative reward counts as 0, so one bad row does not also lower the map's sum and
            // set off the gold checks further down.
            s.gold += std::max(0, r.goldReward);
            ++s.rows;
            s.kinds.insert(r.bossLevel);
        }
        // Unlike the sums per map, this total also takes in rows whose map or level is out of
        // range.
        goldTotal += std::max(0, r.goldReward);
    }
    // Gaps are listed only when all rows were mapped. Otherwise a row already reported as broken
    // would be named again as a missing index.
    if (total > 0 && rows.size() == total && seen.size() != static_cast<std::size_t>(kLevelCount)) {
        std::string missing;
        int listed = 0;
        // Stops after ten indexes, so a nearly empty table does not give an endless line.
        for (int g = 0; g < kLevelCount && listed < 10; ++g)
            if (!seen.count(g)) {
                // The counter is tested before it is raised, so the first number gets no
                // separator: "3, 7, 12".
                missing += (listed++ ? ", " : "") + std::to_string(g);
            }
        if (!missing.empty()) sink.add("", "no row for global level index ", missing);
    }

    // The curve: each map is harder than the one before and offers every kind of level.
    for (int m = 0; m < kMapCount; ++m) {
        const MapSums& s = sums[m];
        // Skipping a map without rows also keeps the means below from dividing by zero. The test
        // of the previous map's rows does the same for the other side.
        if (s.rows == 0) continue;
        const std::string where = "map " + std::to_string(m + 1);
        for (int kind : {0, 1, 2})
            if (!s.kinds.count(kind)) sink.add(where, "has no level with bossLevel ", kind);
        if (m == 0 || sums[m - 1].rows == 0) continue;
        const MapSums& p = sums[m - 1];
        // Compares means rather than sums, so maps with different numbers of rows can be compared:
        // 200 over 20 rows is 10, 150 over 10 rows is 15, and that counts as a rise. An equal mean
        // is a problem. The message prints m as it is, because the zero-based index of this map
        // equals the one-based number of the map before.
        const auto rises = [&](const char* what, double now, double before) {
            if (!(now / s.rows > before / p.rows))
                sink.add(where, "mean ", what, " ", now / s.rows, " does not rise above map ", m, "'s ",
                         before / p.rows);
        };
        rises("enemyHP", s.hp, p.hp);
        rises("enemyDamageMax", s.damage, p.damage);
        rises("enemyNumAll", s.all, p.all);
    }
    // The first map alone must pay for one gun: rewards adding up to 7900 are reported, 8000
    // passes.
    if (sums[0].rows > 0 && sums[0].gold < kCheapestGun)
        sink.add("map 1", "pays ", sums[0].gold, " gold in all, less than the cheapest gun (", kCheapestGun,
                 ")");
    if (goldTotal < kArsenalGunsTotal)
        sink.add("", "all levels pay ", goldTotal, " gold, less than the arsenal's guns cost (",
                 kArsenalGunsTotal, ")");
    // Added even when problems were found, so the summary alone does not mean that the file is
    // good; DataReport::ok() decides that.
    report.summary.push_back(
        "Data.json: " + std::to_string(total) + " levels, " + std::to_string(goldTotal) + " gold in all" +
        (markers ? ", at least " + std::to_string(*markers) + " enemy spawn points per map"
                 : ", battle maps unusable"));
}

// ---- Climb.json ----------------------------------------------------------------------

void checkClimb(const fs::path& dir, DataReport& report) {
    Sink sink{report.problems, "Climb.json"};
    std::size_t total = 0;
    const auto rows = readRows<ClimbLevelInfo>(
        dir / "Climb.json", "Climb", sink, total, [](std::size_t i, const nlohmann::json& j) {
            return "Climb[" + std::to_string(i) + "] (floor " + rawText(j, "floor_") + ")";
        });
    if (total < static_cast<std::size_t>(kMinClimbFloors))
        sink.add("", total, " floors, expected at least ", kMinClimbFloors);

    // Points into rows, which stays unchanged during the loop. The loop must keep binding by
    // reference, as a copy would leave this pointer dangling after each pass.
    const ClimbLevelInfo* prev = nullptr;
    for (const auto& [i, r, where] : rows) {
        // i is the place in the file, so a dropped row does not shift the expected numbers after
        // it: the row at index 9 must be floor 10 in any case.
        if (r.floor_ != static_cast<int>(i) + 1)
            sink.add(where, "floor_ ", r.floor_, ", expected ", i + 1, " (floors run 1, 2, 3, ... in order)");
        const int counts[] = {r.enemyAK,         r.enemyRocket,          r.enemyZombie, r.enemyZombieRange,
                              r.enemyZombieBoss, r.enemyZombieBossRange, r.enemyBoss};
        if (std::any_of(std::begin(counts), std::end(counts), [](int c) { return c < 0; }))
            sink.add(where, "a negative enemy count");
        if (r.enemyTotal() < 1) sink.add(where, "no enemies: the floor could never be cleared");
        if (r.enemyLiving < 1) sink.add(where, "enemyLiving ", r.enemyLiving, " is below 1");
        if (r.map < 2) sink.add(where, "map ", r.map, ": a floor needs at least 2 layouts to choose from");
        if (!(r.multipleHP > 0) || !(r.multipleDamage > 0))
            sink.add(where, "multipleHP and multipleDamage must be above 0");
        // Equal values are allowed from one floor to the next. The comparison is with the last row
        // that could be mapped.
        if (prev && (r.multipleHP < prev->multipleHP || r.multipleDamage < prev->multipleDamage))
            sink.add(where, "multipleHP or multipleDamage is lower than on the floor before");
        if (r.floor_ % 10 == 0 && r.enemyBoss < 1) sink.add(where, "a milestone floor without a boss");
        prev = &r;
    }
    // The check per floor accepts a flat table, so this one demands that both multipliers end
    // higher than they began. It needs two rows to have something to compare.
    if (rows.size() >= 2 && !(rows.back().rec.multipleHP > rows.front().rec.multipleHP &&
                              rows.back().rec.multipleDamage > rows.front().rec.multipleDamage))
        sink.add("", "multipleHP and multipleDamage do not grow over the floors");
    report.summary.push_back("Climb.json: " + std::to_string(total) + " floors");
}

// ---- Addition.json ----------------------------------------------------------------------

void checkAdditions(const fs::path& dir, DataReport& report) {
    Sink sink{report.problems, "Addition.json"};
    std::size_t total = 0;
    const auto rows = readRows<AdditionInfo>(
        dir / "Addition.json", "Addition", sink, total, [](std::size_t i, const nlohmann::json& j) {
            return "Addition[" + std::to_string(i) + "] (id " + rawText(j, "id") + ", type " +
                   rawText(j, "additionType") + ")";
        });
    // Each maps a value to the row that used it first, for the messages about duplicates.
    std::map<int, std::size_t> types, ids;
    for (const auto& [i, r, where] : rows) {
        // A type out of range never enters types, so it cannot hide a missing one in the final
        // loop.
        if (r.additionType < 1 || r.additionType > kAddTypes)
            sink.add(where, "additionType must be 1..", kAddTypes);
        else if (auto [it, fresh] = types.emplace(r.additionType, i); !fresh)
            sink.add(where, "a second row for additionType ", r.additionType, " (the first is Addition[",
                     it->second, "]; only the first is ever used)");
        if (auto [it, fresh] = ids.emplace(r.id, i); !fresh)
            sink.add(where, "id ", r.id, " is already used by Addition[", it->second, "]");
        if (r.additionName.empty()) sink.add(where, "additionName is empty");
        if (!(r.baseNum >= 0) || !(r.increaseNum >= 0) || !(r.sideEffectNum >= 0))
            sink.add(where, "baseNum, increaseNum and sideEffectNum must not be negative");
        if (!(r.baseNum + r.increaseNum > 0)) sink.add(where, "a pick would add nothing");
        if (r.topLevel < 1) sink.add(where, "topLevel ", r.topLevel, " is below 1");
        // With baseNum 0.1 and increaseNum 0.05 this is 2 * 0.05 + 0.1 = 0.2, a first pick of 20 %
        // for the types read as fractions.
        const double firstPick = 2 * r.increaseNum + r.baseNum;  // the first pick is level 2
        switch (r.additionType) {
            case 2:
            case 3:
            case 5:
            case 7:
            case 10:
            case 11:  // fractions (0.1 = 10 %)
                if (firstPick > 1) sink.add(where, "a first pick of ", firstPick, " is more than 100 %");
                break;
            case 4:
                // Each number is cut to a whole one before the sum: baseNum 0.6 with increaseNum
                // 0.4 gives 0 + 2 * 0 = 0 and is reported, although the uncut sum would be 1.4.
                if (std::trunc(r.baseNum) + 2 * std::trunc(r.increaseNum) < 1)
                    sink.add(where, "a pick grants no grenade (whole numbers count)");
                break;
            case 6:
                if (!(r.sideEffectNum > 0 && r.sideEffectNum <= 1))
                    sink.add(where, "sideEffectNum (critical chance per pick) must be in (0, 1]");
                break;
            default:
                break;
        }
    }
    // Runs after all rows, since a type may stand anywhere in the table. A row that failed to map
    // leaves its type missing here too.
    for (int t = 1; t <= kAddTypes; ++t)
        if (!types.count(t)) sink.add("", "no row for additionType ", t);
    report.summary.push_back("Addition.json: " + std::to_string(total) + " additions");
}

// ---- Reward.json ----------------------------------------------------------------------

void checkRewards(const fs::path& dir, DataReport& report) {
    Sink sink{report.problems, "Reward.json"};
    std::size_t total = 0;
    // The null member selects the top-level array, as this table has no enclosing object.
    const auto rows = readRows<RewardInfo>(
        dir / "Reward.json", nullptr, sink, total, [](std::size_t i, const nlohmann::json& j) {
            return "[" + std::to_string(i) + "] (id " + rawText(j, "id") + ", " + rawText(j, "name") + ")";
        });
    if (total < static_cast<std::size_t>(kMinRewardRows) || total > static_cast<std::size_t>(kMaxRewardRows))
        sink.add("", total, " rows, expected ", kMinRewardRows, " to ", kMaxRewardRows);
    std::map<int, std::size_t> ids;
    for (const auto& [i, r, where] : rows) {
        // Decided by the place in the file, so when the true last row fails to map, the row before
        // it is not mistaken for the gold row.
        const bool goldRow = i + 1 == total;
        if (goldRow && isRewardWeapon(r.name))
            sink.add(where, "the last row pays gold and must not name a weapon");
        if (!goldRow && !isRewardWeapon(r.name))
            sink.add(where, "name '", r.name, "' is not a player weapon");
        if (r.getConditionNum < 1) sink.add(where, "getConditionNum ", r.getConditionNum, " is below 1");
        // All four fields belong to the player's progress. A value left over in the packaged table
        // would reach players as progress they never made.
        if (r.getState || r.getProgress != 0 || !r.getedLevel.empty() || r.timeStr != "0")
            sink.add(where,
                     "a shipped row starts uncollected: getState false, getProgress 0, timeStr \"0\", "
                     "getedLevel []");
        if (auto [it, fresh] = ids.emplace(r.id, i); !fresh)
            sink.add(where, "id ", r.id, " is already used by row ", it->second);
    }
    report.summary.push_back("Reward.json: " + std::to_string(total) + " rewards");
}

}  // namespace

// The steps run from the folder down to the rows and return the first reason found, so the text
// names the outermost cause. Value ranges and row counts are not looked at.
std::string unplayableReason(const fs::path& dataDir) {
    std::error_code ec;
    // The overload with an error code does not throw; a folder that cannot be queried is reported
    // like a missing one.
    if (!fs::is_directory(dataDir, ec)) return "the data folder " + dataDir.string() + " does not exist";
    const fs::path levels = dataDir / "Data.json";
    const auto text = eng::files::readText(levels);
    if (!text) return levels.string() + " is missing or unreadable";
    nlohmann::json j;
    std::string why;
    if (!eng::json::parse(*text, j, why)) return levels.string() + " is not valid JSON (" + why + ")";
    const auto it = j.is_object() ? j.find("TemplateLevel") : j.end();
    if (it == j.end() || !it->is_array()) return levels.string() + " has no \"TemplateLevel\" list";
    for (const nlohmann::json& row : *it) {
        LevelDataInfo info;
        // The first row that maps settles it and the empty string means playable. The filled
        // record itself is not used.
        if (eng::json::fromJson(row, info, why)) return {};
    }
    return levels.string() + " holds no usable level";
}

// The order of the calls is the order of the lines in the report.
DataReport validateData(const fs::path& dataDir) {
    DataReport report;
    checkLevels(dataDir, report);
    checkClimb(dataDir, report);
    checkAdditions(dataDir, report);
    checkRewards(dataDir, report);
    return report;
}

// The summary is printed only when there are no problems, so stdout stays empty on failure and
// scripts can rely on the exit code.
int validateDataCommand(const std::string& dataDir) {
    const DataReport report = validateData(dataDir);
    if (!report.ok()) {
        for (const std::string& p : report.problems) std::fprintf(stderr, "%s\n", p.c_str());
        std::fprintf(stderr, "data in %s: %zu problem%s\n", dataDir.c_str(), report.problems.size(),
                     report.problems.size() == 1 ? "" : "s");
        return 1;
    }
    for (const std::string& s : report.summary) std::printf("%s\n", s.c_str());
    std::printf("data in %s: ok\n", dataDir.c_str());
    return 0;
}

}  // namespace game
