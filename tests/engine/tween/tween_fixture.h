#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"

// An engine and a few helpers for the tween tests.
struct TweenTest : ::testing::Test {
    eng::Engine engine;
    std::vector<std::string> log;

    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // Steps whole seconds at 1/60 s a frame.
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    auto record(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};
