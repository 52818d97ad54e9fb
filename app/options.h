#pragma once
// Command-line options of the strike executable.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool driver = false;
    bool demo = false;
    bool bot = false;
    bool validateData = false;
    bool validateContent = false;
    bool validateUser = false;
    std::string validateUserDir;  // --validate-user DIR (empty: the user data folder)
    bool help = false;
    bool version = false;
    bool verbose = false;  // the whole log on the terminal too
    float dt = 1.0f / 60.0f;
    std::optional<unsigned long long> seed;
    std::string userDir;
    std::string dataDir;
    std::string lang;
    int frames = -1;       // headless: stop after this many frames (-1: until quit)
    float seconds = -1;    // headless: stop after this much game time
    int level = 1;         // --bot: first level to play
    int runs = 0;          // --bot: battles to play (0: one; --demo: three)
    bool repeat = false;   // --bot: restart the same level instead of going on to the next
    std::string skill = "expert";  // --bot, --demo: the autopilot's skill, novice or expert
    int stateHashEvery = 0;  // --bot: print a hash of the battle state every this many frames (0: none)
    // Windowed.
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool gles = false;
    bool stats = false;
    bool touch = false;
    std::string controls = "touch";
    std::string ads;        // test ad network: "ready" or "none" (empty: as configured)
    std::string adOutcome;  // how shown adverts end: "completed", "skipped" or "failed"
    float screenshotAfter = -1;
    std::string screenshotFile;
};

// Parses argv; on a bad option returns nullopt and fills error with one line.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();
// What the executable prints for a bad command line: the error and where to
// find the options, on one line.
std::string usageError(const std::string& error);

}  // namespace app
