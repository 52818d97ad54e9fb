/*
 * Turns the command line into an Options value, reading the arguments from left to right, and
 * holds the help and error texts. Parsing starts from the defaults in Options, so an option that
 * is not given keeps its default. It stops at the first bad argument: error gets the reason and
 * the partly filled Options is dropped. How options combine is not settled here but by main and
 * the runners.
 */
#include "app/options.h"

#include <charconv>
#include <cstdlib>

namespace app {
namespace {
// The whole text must be a number: strtof stops at the first character it cannot use, and that
// must be the terminator, so "1.5x" fails. Empty text stops there too, hence the last test. Ranges
// are left to the callers.
bool toFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && !s.empty();
}
// A number too large for int comes back through ec, as does empty text. The pointer test refuses
// anything after the digits, so "12a" fails.
bool toInt(const std::string& s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// The defaults named in this text (1/60, 3 levels, level 1, expert) repeat those set in Options
// and runHeadless, so a change there needs one here.
std::string usage() {
    return "usage: strike [options]\n"
           "  --headless              run without a window or sound device\n"
           "  --driver                headless: answer driver commands (JSON lines) on stdin\n"
           "  --demo [--level N] [--runs K]  the autopilot plays K levels (3) from level N (1), one line\n"
           "                          each (what scripts/run does without a display)\n"
           "  --bot --level N [--runs K] [--repeat]  the autopilot plays K battles from level N\n"
           "                          (next level after a win; --repeat: the same level each time)\n"
           "  --skill novice|expert   the autopilot's skill (expert): the novice reacts slower,\n"
           "                          aims less surely and knows only what the minimap shows\n"
           "  --state-hash N          --bot: a hash of the battle state every N frames (where two runs part)\n"
           "  --dt SECONDS            headless frame time (default 1/60)\n"
           "  --seed N                seed of the random generator\n"
           "  --frames N | --seconds S  headless: stop after N frames or S game seconds\n"
           "  --user-dir DIR          user data folder (profile, reward table)\n"
           "  --data-dir DIR          packaged data folder\n"
           "  --lang CODE             language instead of the system's (en, fa, de, ...)\n"
           "  --validate-data         check the data files and exit\n"
           "  --validate-content      check the scenes and templates and exit\n"
           "  --validate-user [DIR]   check the player's profile and reward copy (DIR or the user\n"
           "                          data folder), say what would be repaired, change nothing\n"
           "  --size WxH, --fullscreen, --gles, --stats, --touch\n"
           "  --controls touch|desktop  touch controls (mouse as a finger) or WASD + mouse look\n"
           "  --ads ready|none, --ad-outcome completed|skipped|failed  what the test ad network does\n"
           "  --screenshot-after SECONDS FILE  write a PNG after that much time, then quit\n"
           "  --verbose               the whole log on the terminal too (it always goes to\n"
           "                          strike.log in the user data folder)\n"
           "  --version               print the version and the commit, and exit\n"
           "  --help                  this text\n"
           "Exit status: 0 when the run did what was asked; 1 when it failed (no data folder,\n"
           "failed validation, a demo or bot battle that stalled); 2 for a bad command line.\n";
}

// The newline belongs to the text, since main writes it with fputs, which adds none.
std::string usageError(const std::string& error) {
    return "strike: " + error + " (strike --help lists the options)\n";
}

// Pass error in empty: several branches write their message only when it is still empty, so old
// text would hide the new reason.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument as this option's value and moves i past it, so the loop
        // does not read it again as an option. At the end of the list it fills error and leaves i
        // and out alone.
        auto next = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--driver") o.driver = true;
        else if (a == "--demo") o.demo = true;
        else if (a == "--bot") o.bot = true;
        else if (a == "--repeat") o.repeat = true;
        else if (a == "--validate-data") o.validateData = true;
        else if (a == "--validate-content") o.validateContent = true;
        else if (a == "--validate-user") {
            // Set with or without a folder. Without one validateUserDir stays empty, which selects
            // the user data folder. The rfind from position 0 can match only at the front, so it
            // is a plain prefix test.
            o.validateUser = true;
            // An optional folder: the next argument unless it is an option.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.validateUserDir = args[++i];
        }
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--gles") o.gles = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--touch") o.touch = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--verbose" || a == "-v") o.verbose = true;
        else if (a == "--dt") {
            // The tests run in order: the value is fetched, then parsed, then checked for range.
            // Zero must be refused because runHeadless divides by dt to turn seconds into frames.
            if (!next(v) || !toFloat(v, o.dt) || o.dt <= 0 || o.dt > 1) {
                // If the value was missing, next has already said so and its message is kept; this
                // one is for a bad number or range.
                if (error.empty()) error = "--dt needs a frame time in (0, 1] seconds";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!next(v)) return std::nullopt;
            char* end = nullptr;
            unsigned long long s = std::strtoull(v.c_str(), &end, 10);
            // Characters left after the digits, as in "7x", are refused. Empty text leaves end at
            // the terminator as well, so it is tested apart.
            if (!end || *end || v.empty()) {
                error = "--seed needs a whole number";
                return std::nullopt;
            }
            // Stored only when given: with no seed here, configurePlatform seeds from the clock.
            o.seed = s;
        } else if (a == "--frames" || a == "--level" || a == "--runs" || a == "--state-hash") {
            int n = 0;
            // Negative counts are refused, so the -1 that means no frame limit can come only from
            // the default. Zero passes: headless, --frames 0 steps no frame, and --runs 0 is the
            // same as leaving it out. The value is parsed into n first and reaches its field only
            // once it has passed.
            if (!next(v) || !toInt(v, n) || n < 0) {
                if (error.empty()) error = a + " needs a whole number";
                return std::nullopt;
            }
            (a == "--frames" ? o.frames : a == "--level" ? o.level : a == "--runs" ? o.runs : o.stateHashEvery) = n;
        } else if (a == "--seconds") {
            // Zero is allowed and gives a headless run of no frames; the default of -1 means no
            // time limit.
            if (!next(v) || !toFloat(v, o.seconds) || o.seconds < 0) {
                if (error.empty()) error = "--seconds needs a number of seconds";
                return std::nullopt;
            }
        } else if (a == "--user-dir") {
            if (!next(o.userDir)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!next(o.dataDir)) return std::nullopt;
        } else if (a == "--lang") {
            if (!next(o.lang)) return std::nullopt;
        } else if (a == "--controls") {
            // The value is written to the options before it is checked. That does no harm, because
            // a refused one returns nullopt and the whole Options is dropped.
            if (!next(o.controls)) return std::nullopt;
            if (o.controls != "touch" && o.controls != "desktop") {
                error = "--controls is touch or desktop";
                return std::nullopt;
            }
        } else if (a == "--skill") {
            if (!next(o.skill)) return std::nullopt;
            if (o.skill != "novice" && o.skill != "expert") {
                error = "--skill is novice or expert";
                return std::nullopt;
            }
        } else if (a == "--ads") {
            if (!next(o.ads)) return std::nullopt;
            // The empty default, which means as configured, is not among the accepted words, so it
            // holds only while --ads is absent.
            if (o.ads != "ready" && o.ads != "none") {
                error = "--ads is ready or none";
                return std::nullopt;
            }
        } else if (a == "--ad-outcome") {
            if (!next(o.adOutcome)) return std::nullopt;
            if (o.adOutcome != "completed" && o.adOutcome != "skipped" && o.adOutcome != "failed") {
                error = "--ad-outcome is completed, skipped or failed";
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!next(v)) return std::nullopt;
            size_t x = v.find('x');
            // Splits at the first x: "1280x720" gives 1280 and 720. In "1280x720x2" the second x
            // stays in the height's text, where toInt refuses it. The npos test must come first,
            // since the substr calls need a real position.
            if (x == std::string::npos || !toInt(v.substr(0, x), o.width) || !toInt(v.substr(x + 1), o.height) ||
                o.width < 64 || o.height < 64) {
                error = "--size is WIDTHxHEIGHT, e.g. 1280x720";
                return std::nullopt;
            }
        } else if (a == "--screenshot-after") {
            // Takes two arguments, and the order matters: the seconds are fetched and parsed
            // before the file name. If either is missing, the message from next is kept.
            if (!next(v) || !toFloat(v, o.screenshotAfter) || !next(o.screenshotFile)) {
                if (error.empty()) error = "--screenshot-after needs SECONDS FILE";
                return std::nullopt;
            }
        } else {
            // A bare word ends here too, as there are no positional arguments: a value is read
            // only by the option in front of it.
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace app
