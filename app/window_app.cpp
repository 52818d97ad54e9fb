/*
 * Runs the game in a window: opens it, starts a session on it, then steps and shows frames until
 * the game quits, a frame limit is reached or a screenshot is due. Each turn feeds the measured
 * time to engine.step, swaps, and then waits by vsync or by sleeping. Order matters at both ends:
 * the renderer attaches before the game is installed and detaches before the engine goes, and the
 * window outlives the session. The result is kNoWindow when the window or renderer could not
 * start, 1 for a failed screenshot, otherwise 0.
 */
#include "app/window_app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "app/game_session.h"
#include "app/window_ui.h"
#include "content/art/app_icon.h"
#include "content/screens/frame_counter.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/driver_commands.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/gfx/screen.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_input_source.h"
#include "engine/render/window.h"

namespace app {
namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Sleeps most of the wait and spins the last millisecond, so frames land on time.
void waitUntil(Clock::time_point deadline) {
    // A sleep may overrun, so it is asked to end 1 ms early and the clock is read again: with 10
    // ms left it sleeps about 9, then yields until the deadline. A deadline already past returns
    // at once.
    for (;;) {
        auto now = Clock::now();
        if (now >= deadline) return;
        auto left = deadline - now;
        if (left > std::chrono::milliseconds(2))
            std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
        else
            std::this_thread::yield();
    }
}

// Totals for the current stats period; since is its start, in seconds from the start of the loop.
// stepMs is a sum, divided by frames when printed. worstFrameMs is a maximum of the clamped frame
// time, so it stops at 250.
struct StatsReport {
    double since = 0;
    int frames = 0;
    double stepMs = 0, worstFrameMs = 0;
};
}  // namespace

int runWindowed(const WindowOptions& o) {
    eng::Window window;
    eng::WindowConfig cfg;
    cfg.title = o.title;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.fullscreen = o.fullscreen;
    cfg.gles = o.gles;
    cfg.vsync = true;
    cfg.allowOffscreenFallback = o.screenshotAfterSeconds >= 0;
    std::future<std::vector<unsigned char>> icon;
    try {
        // The icon is drawn on another thread while the window opens. If no thread can be started,
        // async throws, and the deferred form draws it inside icon.get() instead.
        icon = std::async(std::launch::async, content::drawAppIcon, 64);
    } catch (const std::system_error&) {
        icon = std::async(std::launch::deferred, content::drawAppIcon, 64);
    }
    if (!window.open(cfg)) {
        eng::log::warning("window: ", window.error());
        // Returning here still waits for a drawing thread: the future that async gives blocks in
        // its destructor until the work is done.
        return kNoWindow;
    }
    window.setIcon(64, icon.get());
    // The interface lays itself out for eng::Screen too.
    eng::Screen::setResolution(std::max(window.drawableWidth(), 1), std::max(window.drawableHeight(), 1));

    int rc = 0;
    {
        GameSession session(GameSession::Poses::All);
        eng::Engine& engine = session.engine();
        auto& input = engine.system<eng::InputSystem>();
        input.setSource(std::make_unique<eng::SdlInputSource>(window, o.touch));
        input.setMousePresent(true);
        auto& renderer = engine.system<eng::Renderer>();
        if (!renderer.attach(window)) {
            eng::log::error("window: the renderer could not start on ", window.glVersion());
            // The session is destroyed before the window, which was declared first.
            return kNoWindow;
        }
        installInterfaceDrawing(renderer);
        // The sound device opens with the window; without one the game plays
        // silently (the mixer says so once).
        engine.system<eng::AudioSystem>().openDevice(true);
        eng::DriverCommands::add("screenshot", [&renderer](const nlohmann::json& req) -> nlohmann::json {
            auto it = req.find("file");
            if (it == req.end() || !it->is_string() || it->get<std::string>().empty())
                throw eng::DriverError("screenshot needs a \"file\"");
            std::string file = it->get<std::string>();
            if (!renderer.screenshot(file)) throw eng::DriverError("cannot write " + file);
            return {{"file", file}};
        });

        session.install();
        session.start();
        if (o.stats) content::addFrameCounter();
        if (o.onStarted) o.onStarted(engine);

        bool cursorLocked = false, cursorVisible = true;
        // Applied once so the window agrees with the two locals; the loop then calls it only on a
        // change.
        window.setCursor(cursorLocked, cursorVisible);
        auto start = Clock::now();
        auto last = start;
        auto nextFrame = start;
        StatsReport report;
        bool vsyncPacing = false;
        for (long long frame = 0; !engine.quitRequested() && (o.maxFrames < 0 || frame < o.maxFrames);
             ++frame) {
            // The game asks for the cursor; the window applies it.
            if (eng::App::cursorLocked() != cursorLocked || eng::App::cursorVisible() != cursorVisible) {
                cursorLocked = eng::App::cursorLocked();
                cursorVisible = eng::App::cursorVisible();
                window.setCursor(cursorLocked, cursorVisible);
            }
            // -1 asks for the display's rate: vsync when the driver has it (not offscreen).
            int target = eng::Time::targetFrameRate();
            bool wantVsync = target <= 0 && window.videoDriver() != "offscreen";
            // True only when vsync was both wanted and accepted. If setVsync returns false, the
            // sleep below paces the frames and the next frame asks again.
            if (wantVsync != vsyncPacing) vsyncPacing = window.setVsync(wantVsync) && wantVsync;

            auto frameStart = Clock::now();
            float dt = static_cast<float>(std::chrono::duration<double>(frameStart - last).count());
            last = frameStart;
            // A stall (window dragged, debugger) does not become one giant step.
            dt = std::clamp(dt, 0.0f, 0.25f);
            engine.step(dt);
            // Taken before the swap, so a wait for vsync does not count as step time.
            double stepMs = secondsSince(frameStart) * 1000.0;
            window.swap();
            if (o.onFrame) o.onFrame(engine);

            // Measured in real time from the start of the loop, not in game time. The test follows
            // the step, so even 0 seconds gets one frame. It leaves by break so that the clean-up
            // after the loop still runs.
            if (o.screenshotAfterSeconds >= 0 && secondsSince(start) >= o.screenshotAfterSeconds) {
                rc = renderer.screenshot(o.screenshotFile) ? 0 : 1;
                break;
            }
            if (o.stats) {
                ++report.frames;
                report.stepMs += stepMs;
                report.worstFrameMs = std::max(report.worstFrameMs, static_cast<double>(dt) * 1000.0);
                double now = secondsSince(start);
                if (now - report.since >= 1.0) {
                    const eng::FrameStats& st = renderer.stats();
                    // A period ends on the first frame at or past one second, so the rate uses its
                    // true length: 61 frames in 1.02 s is 59.8 fps.
                    double fps = report.frames / (now - report.since);
                    std::printf(
                        "stats: scene=%s fps=%.1f frame=%.2fms worst=%.1fms render=%.2fms draws=%d tris=%d "
                        "static=%d merged=%d drawn=%d culled=%d particles=%d ui=%d\n",
                        engine.scenes().activeSceneName().c_str(), fps, report.stepMs / report.frames,
                        report.worstFrameMs, st.renderMs, st.drawCalls, st.triangles, st.staticBatches,
                        st.dynamicBatches, st.renderersDrawn, st.renderersCulled, st.particles,
                        st.interfaceDrawCalls);
                    std::fflush(stdout);
                    char title[160];
                    std::snprintf(title, sizeof(title), "%s  %.0f fps  %d draws  %d tris", o.title.c_str(),
                                  fps, st.drawCalls, st.triangles);
                    window.setTitle(title);
                    // This clears since as well, so the new start must be set after it.
                    report = {};
                    report.since = now;
                }
            }
            // Pacing: vsync waits in swap; otherwise sleep to the target rate.
            if (!vsyncPacing) {
                int fps = target > 0 ? target : 60;
                // The deadline moves on by a fixed interval instead of starting from now, so small
                // delays do not add up: at 60 fps, a frame that ends 3 ms late leaves about 13.7
                // ms to the next deadline, not 16.7.
                nextFrame +=
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                auto now = Clock::now();
                if (nextFrame < now - std::chrono::milliseconds(100))
                    nextFrame = now;  // fell behind: do not catch up
                waitUntil(nextFrame);
            } else {
                // Keeps the deadline current, so pacing by sleep starts afresh if vsync is turned
                // off later.
                nextFrame = Clock::now();
            }
        }
        // The command holds a reference to this session's renderer, so it must leave the shared
        // table before the session ends.
        eng::DriverCommands::table().erase("screenshot");
        renderer.detach();
    }
    window.close();
    return rc;
}

}  // namespace app
