#pragma once
// An engine, a call log and a component that records its lifecycle calls
// (fixed steps excepted) with optional hooks to act from inside them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace core_test {

inline std::vector<std::string>* g_log = nullptr;

inline void note(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

class Recorder : public eng::Component {
    VS_COMPONENT(Recorder)
    using Hook = std::function<void(Recorder&)>;
    std::string id = "r";
    Hook atCreate, atEnable, atStart, atFixed, atFrame, atLate, atDisable, atDestroy;

    explicit Recorder(std::string i = "r") : id(std::move(i)) {}
    void onCreate() override { fire("create", atCreate); }
    void onEnable() override { fire("enable", atEnable); }
    void onStart() override { fire("start", atStart); }
    void onFixedStep() override {  // too frequent to log
        if (atFixed) atFixed(*this);
    }
    void onFrame() override { fire("frame", atFrame); }
    void onLateFrame() override { fire("late", atLate); }
    void onDisable() override { fire("disable", atDisable); }
    void onDestroy() override { fire("destroy", atDestroy); }

  private:
    void fire(const char* what, const Hook& h) {
        note(id + "." + what);
        if (h) h(*this);
    }
};

struct CoreTest : ::testing::Test {
    eng::Engine engine;
    std::vector<std::string> log;
    CoreTest() { g_log = &log; }
    ~CoreTest() override { g_log = nullptr; }

    void frames(int n = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // Log entries, cleared after reading.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Calls = std::vector<std::string>;

}  // namespace core_test
