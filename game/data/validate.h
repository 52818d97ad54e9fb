#pragma once
// Checks the shipped data files (Data.json, Climb.json, Addition.json,
// Reward.json) against the rules the game relies on: counts, keys and types,
// value ranges, a playable difficulty curve, rewards that name real weapons.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Object names of the player's weapons a reward row may lend (the guns of the
// arsenal, in the player's weapon order at slots 16-19 and 21-25).
inline constexpr std::array<std::string_view, 9> kRewardWeaponNames{
    "newak47", "newasg", "newaug", "newawp", "newm4a1", "newm249", "newp90", "newp228", "newscar"};

struct DataReport {
    // One line per problem, naming the file and the row ("Data.json: TemplateLevel[17] (map 1 level 18):
    // ...").
    std::vector<std::string> problems;
    // What was checked, one line per file.
    std::vector<std::string> summary;
    bool ok() const { return problems.empty(); }
};

// Checks the data files in dataDir (and, when present, counts the enemy spawn
// markers of dataDir/maps/map_<v>.json against the levels' live enemies).
DataReport validateData(const std::filesystem::path& dataDir);

// Why the game cannot play at all with the data folder dataDir (the folder
// is missing, or its level table is missing, broken or empty), in one line
// naming the file; empty when it can play.
std::string unplayableReason(const std::filesystem::path& dataDir);

// `strike --validate-data`: prints every problem (stderr) or the summary
// (stdout); returns 0 when the data is good, 1 otherwise.
int validateDataCommand(const std::string& dataDir);

}  // namespace game
