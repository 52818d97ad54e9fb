#include "app/headless.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/driver.h"
#include "app/startup.h"
#include "content/game_setup.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#if defined(VS_HAS_ENGINE_ANIM)
#include "engine/anim/animator.h"
#endif

namespace app {
namespace {
// Seconds the demo runs when no --seconds is given.
constexpr float kDemoSeconds = 30.0f;

void printProgress(eng::Engine& e) {
    std::printf("t=%.0fs frame=%lld scene=%d(%s) components=%zu\n", e.time().time,
                static_cast<long long>(e.time().frameCount), e.scenes().activeSceneIndex(),
                e.scenes().activeSceneName().c_str(), e.liveComponentCount());
    std::fflush(stdout);
}
}  // namespace

int runHeadless(const Options& o) {
    int rc = 0;
    {
        eng::Engine engine;
#if defined(VS_HAS_ENGINE_ANIM)
        // Nobody looks at headless poses: only animators that gameplay reads
        // (marked alwaysEvaluatePose) move their bones; states and events still run.
        eng::Animator::setGlobalPoseEvaluation(false);
#endif
        content::installGame(engine);
        content::startGame(engine);
        if (o.driver) {
            Driver driver(engine, o.dt);
            rc = driver.serve(std::cin, std::cout);
        } else {
            float seconds = o.seconds >= 0 ? o.seconds : (o.demo ? kDemoSeconds : -1);
            long long frames = o.frames;
            if (frames < 0 && seconds >= 0) frames = static_cast<long long>(std::ceil(seconds / o.dt));
            if (o.demo) std::printf("Headless demo: %g s of game time at %g s per frame\n", seconds, o.dt);
            double nextReport = 1.0;
            for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) {
                engine.step(o.dt);
                if (o.demo && engine.time().time >= nextReport) {
                    printProgress(engine);
                    nextReport += 1.0;
                }
            }
        }
    }
    shutdownPlatform();
    return rc;
}

}  // namespace app
