#pragma once
// Start-up shared by the windowed game and the headless runner.
#include <string>

#include "app/options.h"

namespace app {

// The log file's name in the user data folder (older runs: strike.log.1, ...).
inline constexpr const char* kLogFileName = "strike.log";

// Log, folders, language, platform, preferences store and seed from the
// options. False, with the reason in `error` (one line), when the packaged
// data folder is missing.
bool configurePlatform(const Options& o, const std::string& argv0, std::string& error);
// Platform and folders only (no log file, no preferences store): what
// checking the player's files needs. False as configurePlatform.
bool configurePaths(const Options& o, const std::string& argv0, std::string& error);
// Closes the preferences store.
void shutdownPlatform();
// Why the packaged data cannot be played at all (its level table is missing,
// broken or empty), or empty.
std::string unplayableData();
int validateData(const Options& o);
// `--validate-user [DIR]`: checks the player's files (DIR, or the user data
// folder) without changing them; after configurePaths only.
int validateUser(const Options& o);
int validateContent(const Options& o);
// Runs the windowed game when this build has one and a window opens; false otherwise.
bool tryRunWindowed(const Options& o, int& exitCode);

}  // namespace app
