// strike: the game, its headless runner and the automation driver.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/startup.h"
#include "app/version.h"
#include "content/weapons/weapon_icons.h"
#include "engine/core/log.h"
#include "engine/ui/sprites.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = app::parseOptions(args, error);
    if (!opts) {
        std::fputs(app::usageError(error).c_str(), stderr);
        return 2;
    }
    if (opts->help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }
    if (opts->version) {
        std::printf("%s\n", app::versionLine().c_str());
        return 0;
    }
    // The demo is headless by definition.
    if (opts->demo) opts->headless = true;
    // The driver and the autopilot runner are automation: they run headless.
    if ((opts->driver || opts->bot) && !opts->headless) {
        std::fprintf(stderr, "strike: %s runs headless\n", opts->driver ? "--driver" : "--bot");
        opts->headless = true;
    }
    // Checking the player's files must not open (and so create or repair) them.
    if (opts->validateUser) {
        if (!app::configurePaths(*opts, argc > 0 ? argv[0] : "", error)) {
            std::fprintf(stderr, "strike: %s\n", error.c_str());
            return 1;
        }
        return app::validateUser(*opts);
    }
    // For a window, the interface's pictures are painted on workers while the
    // platform and the data are set up, and the weapon icons for the first
    // battle's weapon panel are drawn. Headless, nothing draws them.
    if (!opts->headless) {
        eng::UiSprites::paintAhead();
        content::weapons::drawIconsAhead();
    }
    if (!app::configurePlatform(*opts, argc > 0 ? argv[0] : "", error)) {
        std::fprintf(stderr, "strike: %s\n", error.c_str());
        return 1;
    }
    if (opts->validateData) return app::validateData(*opts);
    if (opts->validateContent) return app::validateContent(*opts);
    if (std::string why = app::unplayableData(); !why.empty()) {
        std::fprintf(stderr, "strike: cannot play: %s\n", why.c_str());
        eng::log::info("cannot play: ", why);
        app::shutdownPlatform();
        return 1;
    }
    if (!opts->headless) {
        int rc = 0;
        if (app::tryRunWindowed(*opts, rc)) return rc;
        std::fprintf(stderr, "strike: no window could be opened; running the headless demo instead\n");
        opts->headless = true;
        opts->demo = true;
    }
    return app::runHeadless(*opts);
}
