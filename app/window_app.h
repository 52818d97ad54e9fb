#pragma once
// The windowed game loop: opens the window, starts the game's session
// (app::GameSession) with the renderer and the SDL input source attached, and
// runs the same eng::Engine::step as the headless runner
// with the measured frame time, paced to Time::targetFrameRate() (-1: the
// display's refresh through vsync, at most 60 frames a second).
#include <functional>
#include <string>

namespace eng {
class Engine;
}

namespace app {

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool gles = false;                  // ask for OpenGL ES 3.0
    bool stats = false;                 // frame statistics once a second, and the on-screen frame counter
    bool touch = false;                 // expose a touch screen's fingers (else the mouse is the finger)
    float screenshotAfterSeconds = -1;  // >= 0: write screenshotFile after that much real time, then quit
    std::string screenshotFile;
    std::string title = "Veltrane Strike";
    // Runs once the game has started (app::GameSession), in the window with its renderer and input.
    std::function<void(eng::Engine&)> onStarted;
    // Runs after every frame (the automation driver, between frames).
    std::function<void(eng::Engine&)> onFrame;
    // Stops after this many frames (-1: until the game or the window quits).
    long long maxFrames = -1;
};

// What runWindowed returns when no window could be opened (nothing was started).
inline constexpr int kNoWindow = -1;

// Runs the game in a window until it quits; returns the exit code (0, or 1
// when the requested screenshot could not be written), or kNoWindow.
int runWindowed(const WindowOptions& options);

}  // namespace app
