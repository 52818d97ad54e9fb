#include "app/headless.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/bot_runner.h"
#include "app/driver.h"
#include "app/game_session.h"
#include "app/startup.h"
#include "engine/core/engine.h"

namespace app {

int runHeadless(const Options& o) {
    if (o.bot) return runBot(o);
    if (o.demo) {
        // The demo is the autopilot playing three levels in a row, each on to
        // the next from its results screen.
        Options demo = o;
        demo.bot = true;
        demo.runs = 3;
        if (demo.level < 1) demo.level = 1;
        std::printf("Headless demo: the autopilot plays levels %d to %d\n", demo.level, demo.level + 2);
        std::fflush(stdout);
        return runBot(demo);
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
            if (frames < 0 && o.seconds >= 0) frames = static_cast<long long>(std::ceil(o.seconds / o.dt));
            for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) engine.step(o.dt);
        }
    }
    shutdownPlatform();
    return rc;
}

}  // namespace app
