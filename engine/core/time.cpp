/*
 * Static access to the engine's one TimeState: each call goes through state() to Engine::get(), so
 * nothing is cached here and a setter's value shows in the next read.
 */
#include "engine/core/time.h"

#include <cmath>

#include "engine/core/engine.h"

namespace eng {

TimeState& Time::state() { return Engine::get().time(); }
// Code shared by frame and fixed-step callbacks gets the step length that fits the caller.
float Time::deltaTime() {
    const TimeState& t = state();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
float Time::timeScale() { return state().timeScale; }
// Negative, NaN and infinite scales all become 0, which stops scaled time.
void Time::setTimeScale(float s) { state().timeScale = s >= 0 && std::isfinite(s) ? s : 0; }
float Time::time() { return static_cast<float>(state().time); }
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(state().realtimeSinceStartup); }
int64_t Time::frameCount() { return state().frameCount; }
int Time::targetFrameRate() { return state().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { state().targetFrameRate = fps; }

}  // namespace eng
