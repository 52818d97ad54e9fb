#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"

using namespace eng;

namespace {
std::vector<std::string> g_calls;

class Probe : public Component {
    VS_COMPONENT(Probe)
    std::string tag = "p";
    void onCreate() override { g_calls.push_back(tag + ".create"); }
    void onEnable() override { g_calls.push_back(tag + ".enable"); }
    void onStart() override { g_calls.push_back(tag + ".start"); }
    void onFrame() override { g_calls.push_back(tag + ".frame"); }
    void onLateFrame() override { g_calls.push_back(tag + ".late"); }
    void onDisable() override { g_calls.push_back(tag + ".disable"); }
    void onDestroy() override { g_calls.push_back(tag + ".destroy"); }
};

class Ticker : public Component {
    VS_COMPONENT(Ticker)
    int ticks = 0;
    int routineSteps = 0;
    void Tick() { ++ticks; }
    Routine count(float every) {
        for (;;) {
            co_await waitSeconds(every);
            ++routineSteps;
        }
    }
};
VS_METHOD(Ticker, Tick);

struct LifecycleTest : ::testing::Test {
    Engine engine;
    void SetUp() override { g_calls.clear(); }
};
}  // namespace

TEST_F(LifecycleTest, OrderOfCallsAcrossFrames) {
    SceneObject* o = SceneObject::create("a");
    auto* p = o->addComponent<Probe>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.create", "p.enable"}));
    engine.step(1 / 60.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.create", "p.enable", "p.start", "p.frame", "p.late"}));
    g_calls.clear();
    o->setActive(false);
    o->setActive(true);
    p->setEnabled(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.disable", "p.enable", "p.disable"}));
    g_calls.clear();
    o->destroy();
    EXPECT_TRUE(o->alive());  // deferred to the end of the frame
    Ref<Probe> handle(p);
    engine.step(1 / 60.0f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.destroy"}));
}

TEST_F(LifecycleTest, RoutinesAndInvokesFollowTimeScale) {
    SceneObject* o = SceneObject::create("t");
    auto* t = o->addComponent<Ticker>();
    t->startRoutine(t->count(0.5f));
    t->invoke("Tick", 1.0f);
    for (int i = 0; i < 60; ++i) engine.step(1 / 60.0f);
    EXPECT_EQ(t->routineSteps, 2);
    EXPECT_EQ(t->ticks, 1);
    Time::setTimeScale(0);
    for (int i = 0; i < 120; ++i) engine.step(1 / 60.0f);
    EXPECT_EQ(t->routineSteps, 2);
    Time::setTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) engine.step(1 / 60.0f);
    EXPECT_EQ(t->routineSteps, 3);
    o->setActive(false);  // routines stop, invokes survive
    t->invoke("Tick", 0.1f);
    for (int i = 0; i < 60; ++i) engine.step(1 / 60.0f);
    EXPECT_EQ(t->routineSteps, 3);
    EXPECT_EQ(t->ticks, 2);
}
