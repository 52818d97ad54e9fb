#pragma once
// Game time of the running engine.
#include <cstdint>

namespace eng {

struct TimeState {
    float deltaTime = 0;           // scaled frame time (fixed step length inside a fixed step)
    float unscaledDeltaTime = 0;   // real frame time
    float fixedDeltaTime = 0.02f;  // physics step in game seconds
    float timeScale = 1;
    double time = 0;               // game seconds since start (scaled)
    double unscaledTime = 0;       // real seconds since start (frame-based)
    double realtimeSinceStartup = 0;
    double fixedTime = 0;
    int64_t frameCount = 0;
    int targetFrameRate = -1;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void setTimeScale(float s);
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static int64_t frameCount();
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static TimeState& state();
};

}  // namespace eng
