/*
 * Picks one of four ways to run without a window: the bot runner, the demo (the bot runner with
 * defaults filled in), the driver, or a plain loop of fixed steps. The last two share one session.
 */
#include "app/headless.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/bot_runner.h"
#include "app/driver.h"
#include "app/game_session.h"
#include "app/startup.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace app {

int runHeadless(const Options& o) {
    if (o.bot) return runBot(o);
    if (o.demo) {
        // The demo is the autopilot playing three levels in a row, each on to
        // the next from its results screen, one line each.
        Options demo = o;
        demo.bot = true;
        // Runs is 0 unless given, so a plain --demo plays 3 levels from level 1: 1 to 1 + 3 - 1 =
        // 3.
        if (demo.runs < 1) demo.runs = 3;
        if (demo.level < 1) demo.level = 1;
        if (demo.runs == 1)
            std::printf("Headless demo: the autopilot plays level %d\n", demo.level);
        else
            std::printf("Headless demo: the autopilot plays levels %d to %d\n", demo.level,
                        demo.level + demo.runs - 1);
        std::fflush(stdout);
        const int rc = runBot(demo);
        const std::filesystem::path log = eng::log::filePath();
        if (log.empty())
            std::printf("No log file was written this run (see the warning above)\n");
        else
            std::printf("Full log: %s\n", log.c_str());
        return rc;
    }
    int rc = 0;
    {
        // Nobody looks at headless poses.
        GameSession session(GameSession::Poses::GameplayOnly);
        session.install();
        session.start();
        eng::Engine& engine = session.engine();
        if (o.driver) {
            Driver driver(engine, o.dt);
            rc = driver.serve(std::cin, std::cout);
        } else {
            long long frames = o.frames;
            // An explicit --frames wins over --seconds. The quotient is rounded up: 0.5 s at 0.2 s
            // a frame is 2.5, so 3 frames. With neither, frames stays -1 and the loop runs until a
            // quit request.
            if (frames < 0 && o.seconds >= 0) frames = static_cast<long long>(std::ceil(o.seconds / o.dt));
            for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) engine.step(o.dt);
        }
    }
    // The session's scope has ended, so the engine is gone before the preferences store and the
    // log close.
    shutdownPlatform();
    return rc;
}

}  // namespace app
