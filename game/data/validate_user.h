#pragma once
// Checks a player's own files, the profile (prefs.db) and the reward copy
// (Reward.json), without changing them, and says what the game would repair
// when it next starts with them.
#include <filesystem>
#include <string>
#include <vector>

namespace game {

struct UserReport {
    // One line per repair the game would make, naming the file.
    std::vector<std::string> repairs;
    // What was checked, one line per file.
    std::vector<std::string> summary;
    bool ok() const { return repairs.empty(); }
};

// userDir holds the player's files; dataDir the packaged tables the reward
// copy is compared with.
UserReport validateUser(const std::filesystem::path& userDir, const std::filesystem::path& dataDir);

// `strike --validate-user [DIR]`: prints the repairs (stdout) or that there is
// nothing to repair; returns 0 when nothing needs repair, 1 otherwise.
int validateUserCommand(const std::filesystem::path& userDir, const std::filesystem::path& dataDir);

}  // namespace game
