#include <gtest/gtest.h>

#include <algorithm>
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

// The frame loops skip hooks a class does not override: these check that the
// ones it does override, itself or through a base, are still called.
class LateOnly : public Component {
    VS_COMPONENT(LateOnly)
    void onLateFrame() override { g_calls.push_back("late"); }
};
class FixedFromBase : public LateOnly {
    VS_COMPONENT(FixedFromBase)
    void onFixedStep() override { g_calls.push_back("fixed"); }
};
// No VS_COMPONENT of its own: it answers with its base's hooks unless the engine asks the real type.
class FrameWithoutMacro : public LateOnly {
    void onFrame() override { g_calls.push_back("frame"); }
};

// Adds a probe tagged `tag` to a new object in its first frame.
class Spawner : public Component {
    VS_COMPONENT(Spawner)
    bool done = false;
    void onFrame() override {
        if (done) return;
        done = true;
        SceneObject::create("spawned")->addComponent<Probe>()->tag = "new";
        g_calls.clear();
    }
};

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

TEST_F(LifecycleTest, EveryOverriddenFrameHookIsCalled) {
    SceneObject* o = SceneObject::create("a");
    o->addComponent<LateOnly>();
    o->addComponent<FixedFromBase>();
    o->addComponent<FrameWithoutMacro>();
    engine.step(0.02f);
    std::sort(g_calls.begin(), g_calls.end());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"fixed", "frame", "late", "late", "late"}));
}

TEST_F(LifecycleTest, FramesVisitLiveComponentsInCreationOrderAcrossDestroysAndSpawns) {
    std::vector<SceneObject*> objects;
    for (const char* tag : {"a", "b", "c"}) {
        objects.push_back(SceneObject::create(tag));
        objects.back()->addComponent<Probe>()->tag = tag;
    }
    engine.step(1 / 60.0f);
    objects[1]->destroy();  // leaves at the end of the frame: a gap in the middle the lists close up
    objects[0]->addComponent<Spawner>();
    engine.step(1 / 60.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.late", "b.late", "c.late", "b.disable", "b.destroy"}))
        << "the new probe waits for its start";
    objects.push_back(SceneObject::create("d"));
    objects.back()->addComponent<Probe>()->tag = "d";
    g_calls.clear();
    engine.step(1 / 60.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"new.start", "d.start", "a.frame", "c.frame", "new.frame",
                                                 "d.frame", "a.late", "c.late", "new.late", "d.late"}));
}

namespace {
struct Tally : EngineSystem {
    int value = 0;
};
}  // namespace

// A system is found quickly through a kept answer; the answer must never cross
// from one engine to another, nested or made after the first one died.
TEST(EngineSystems, EachEngineFindsOnlyItsOwnSystems) {
    Engine outer;
    EXPECT_EQ(outer.findSystem<Tally>(), nullptr);
    Tally& first = outer.system<Tally>();
    first.value = 5;
    EXPECT_EQ(outer.findSystem<Tally>(), &first);
    {
        Engine inner;
        EXPECT_EQ(inner.findSystem<Tally>(), nullptr);
        Tally& second = inner.system<Tally>();
        EXPECT_NE(&second, &first);
        second.value = 7;
        // Alternating between the two engines keeps each one's own.
        EXPECT_EQ(outer.system<Tally>().value, 5);
        EXPECT_EQ(inner.system<Tally>().value, 7);
        EXPECT_EQ(outer.findSystem<Tally>(), &first);
    }
    for (int round = 0; round < 3; ++round) {
        Engine next;  // often built where the last one was
        EXPECT_EQ(next.findSystem<Tally>(), nullptr);
        EXPECT_EQ(next.system<Tally>().value, 0);
        next.system<Tally>().value = 9;
    }
    EXPECT_EQ(outer.system<Tally>().value, 5);
}
