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
// Closes the preferences store.
void shutdownPlatform();
int validateData(const Options& o);
int validateContent(const Options& o);
// Runs the windowed game when this build has one and a window opens; false otherwise.
bool tryRunWindowed(const Options& o, int& exitCode);

}  // namespace app
