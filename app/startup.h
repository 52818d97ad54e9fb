#pragma once
// Start-up shared by the windowed game and the headless runner.
#include <string>

#include "app/options.h"

namespace app {

// Folders, language, platform, preferences store and seed from the options.
void configurePlatform(const Options& o, const std::string& argv0);
// Closes the preferences store.
void shutdownPlatform();
int validateData(const Options& o);
int validateContent(const Options& o);
// Runs the windowed game when this build has one and a window opens; false otherwise.
bool tryRunWindowed(const Options& o, int& exitCode);

}  // namespace app
