/*
 * These tests step an engine frame by frame and check when coroutines resume, what ends them, when
 * delayed calls by name fire, and how game time drives the fixed steps. The routines note their
 * progress with the frame number in a shared log, and take() returns that log and empties it, so
 * each check covers only what happened since the last one. The expected numbers follow from the
 * step length and the time scale. Frame numbers run on through a test, so adding a frame early on
 * shifts the later expectations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core_fixture.h"
#include "engine/core/methods.h"
#include "engine/core/time.h"

using namespace eng;
using namespace core_test;

namespace {

// Sets a flag when a routine's frame is freed (its locals destroyed).
struct FrameGuard {
    // The flag is shared because the test reads it after the frame, and this guard with it, is
    // gone. It may be null when nobody is watching.
    std::shared_ptr<bool> freed;
    ~FrameGuard() {
        if (freed) *freed = true;
    }
};

class Worker : public Component {
    VS_COMPONENT(Worker)
    int ticks = 0;
    int pings = 0;
    // The test fills this in after startRoutine returns. That is early enough, because stopsItself
    // waits a frame before it reads it.
    RoutineHandle self;

    void Tick() { ++ticks; }
    void Ping() { ++pings; }

    // Notes the frame count after each wait.
    Routine waitThen(detail::WaitAwaiter wait, std::string name) {
        co_await std::move(wait);
        note(name + "@" + std::to_string(Time::frameCount()));
    }
    Routine forever(std::shared_ptr<bool> freed) {
        // As a local it lives in the coroutine frame, so the flag is set when the frame is freed
        // even though the loop never ends.
        FrameGuard g{std::move(freed)};
        for (;;) {
            co_await nextFrame();
            note("tick@" + std::to_string(Time::frameCount()));
        }
    }
    Routine inner() {
        note("inner.begin");
        co_await waitSeconds(0.5f);
        note("inner.end@" + std::to_string(Time::frameCount()));
    }
    Routine outer(std::shared_ptr<bool> freed) {
        FrameGuard g{std::move(freed)};
        note("outer.begin");
        // The inner routine begins at once, in the same call, and this one goes on in the frame
        // the inner one ends.
        co_await inner();
        note("outer.after@" + std::to_string(Time::frameCount()));
        co_await nextFrame();
        note("outer.end@" + std::to_string(Time::frameCount()));
    }
    Routine stopsItself() {
        co_await nextFrame();
        // Stopping does not cut the routine off here: it runs on to its next co_await and is not
        // resumed from there.
        stopRoutine(self);
        note("stopped");
        co_await nextFrame();
        note("never");
    }
    Routine destroysOwner() {
        co_await nextFrame();
        // The owner is still usable until the frame is over, so the note below is made. The wait
        // after it never returns.
        gameObject()->destroy();
        note("destroying");
        co_await nextFrame();
        note("never");
    }
};
// This makes the method known by name, which the string passed to invoke() relies on.
VS_METHOD(Worker, Tick);
VS_METHOD(Worker, Ping);

struct RoutineTest : CoreTest {
    SceneObject* object = SceneObject::create("worker");
    Worker* w = object->addComponent<Worker>();
};

}  // namespace

TEST_F(RoutineTest, GameAndRealWaitsUnderTimeScales) {
    struct Case {
        float timeScale;
        bool real;
        int expectedFrame;  // -1: never within 300 frames
    };
    // At 60 frames a second, one second of game time takes 60 frames at scale 1, 120 at scale 0.5,
    // and never passes at scale 0. Real waits take 60 frames at any scale.
    for (Case c : {Case{1, false, 60}, Case{0.5f, false, 120}, Case{0, false, -1}, Case{0, true, 60},
                   Case{0.5f, true, 60}}) {
        SCOPED_TRACE(std::to_string(c.timeScale) + (c.real ? " real" : " game"));
        Engine e;  // frame counts from zero
        Worker* worker = SceneObject::create("w")->addComponent<Worker>();
        Time::setTimeScale(c.timeScale);
        worker->startRoutine(worker->waitThen(c.real ? waitRealSeconds(1) : waitSeconds(1), "done"));
        // The loop below stops as soon as the log has an entry, so whatever creation left in it is
        // dropped first.
        take();
        for (int i = 0; i < 300 && log.empty(); ++i) e.step(1 / 60.0f);
        if (c.expectedFrame < 0)
            EXPECT_TRUE(log.empty());
        else
            EXPECT_EQ(take(), (Calls{"done@" + std::to_string(c.expectedFrame)}));
    }
}

TEST_F(RoutineTest, FrameWaitsResumeInTheRightPlace) {
    // The frame callback runs before routines are resumed, so the routine started here could
    // wrongly be resumed in the same frame.
    object->addComponent<Recorder>("r")->atFrame = [this](Recorder&) {
        if (Time::frameCount() == 2) w->startRoutine(w->waitThen(nextFrame(), "started-in-frame"));
    };
    w->startRoutine(w->waitThen(nextFrame(), "next"));
    w->startRoutine(w->waitThen(endOfFrame(), "end"));
    bool ready = false;
    w->startRoutine(w->waitThen(waitUntil([&] { return ready; }), "until"));
    frames();
    // Routines run after the frame callbacks; end-of-frame ones after the late stage.
    EXPECT_EQ(take(), (Calls{"r.create", "r.enable", "r.start", "r.frame", "next@1", "r.late", "end@1"}));
    frames();
    EXPECT_EQ(take(), (Calls{"r.frame", "r.late"}));  // started in frame 2: not resumed in it
    ready = true;
    frames();
    EXPECT_EQ(take(), (Calls{"r.frame", "until@3", "started-in-frame@3", "r.late"}));  // in start order
}

TEST_F(RoutineTest, NestedRoutinesAndStoppingThem) {
    auto outerFreed = std::make_shared<bool>(false);
    w->startRoutine(w->outer(outerFreed));
    EXPECT_EQ(take(), (Calls{"outer.begin", "inner.begin"}));
    // Half a second is 30 frames of 1/60 s.
    frames(30);
    EXPECT_EQ(take(), (Calls{"inner.end@30", "outer.after@30"}));
    frames(1);
    EXPECT_EQ(take(), (Calls{"outer.end@31"}));
    EXPECT_TRUE(*outerFreed);

    // Stopping the outer routine while the inner one waits frees both.
    auto freed = std::make_shared<bool>(false);
    RoutineHandle h = w->startRoutine(w->outer(freed));
    // An outer routine waiting on an inner one counts as one.
    EXPECT_EQ(engine.runningRoutineCount(), 1u);
    take();
    frames(5);
    w->stopRoutine(h);
    EXPECT_FALSE(h);    // cleared by stopRoutine
    w->stopRoutine(h);  // and harmless again
    frames(60);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(*freed);
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StopAllDeactivationAndDestructionEndRoutines) {
    auto a = std::make_shared<bool>(false);
    w->startRoutine(w->forever(a));
    frames(2);
    EXPECT_EQ(take(), (Calls{"tick@1", "tick@2"}));
    w->stopAllRoutines();
    frames(2);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(*a);

    // Disabling the component does not stop them; deactivating its object does, for good.
    auto b = std::make_shared<bool>(false);
    w->startRoutine(w->forever(b));
    w->setEnabled(false);
    frames();
    // Four frames have passed, two of them after the stop, so this is the fifth.
    EXPECT_EQ(take(), (Calls{"tick@5"}));
    w->setEnabled(true);
    object->setActive(false);
    // Turning the object back on does not revive routines that ended when it was turned off.
    object->setActive(true);
    frames(2);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(*b);

    // Starting on an inactive object is refused.
    object->setActive(false);
    // The handle that comes back is empty, which is how the caller learns of the refusal.
    EXPECT_FALSE(w->startRoutine(w->forever(nullptr)));
    object->setActive(true);

    auto c = std::make_shared<bool>(false);
    w->startRoutine(w->forever(c));
    object->destroy();
    frames(3);
    EXPECT_EQ(take(), (Calls{"tick@8"}));  // the frame it was destroyed in, then never
    EXPECT_TRUE(*c);
}

TEST_F(RoutineTest, RoutinesThatStopThemselvesOrDestroyTheirOwner) {
    w->self = w->startRoutine(w->stopsItself());
    frames(3);
    EXPECT_EQ(take(), (Calls{"stopped"}));  // runs on to its next wait, then ends

    w->startRoutine(w->destroysOwner());
    // The reference turns false once the worker is gone, so it can be tested where a plain pointer
    // could not.
    Ref<Worker> ref(w);
    frames(3);
    EXPECT_EQ(take(), (Calls{"destroying"}));
    EXPECT_FALSE(ref);
}

TEST_F(RoutineTest, InvokesFollowGameTimeAndOutliveRoutinesButNotTheirOwner) {
    Time::setTimeScale(0.5f);
    w->invoke("Tick", 0.5f);
    w->invokeRepeating("Ping", 0.25f, 0.25f);
    EXPECT_TRUE(w->isInvoking());
    EXPECT_TRUE(w->isInvoking("Tick"));
    // At half scale each frame adds 1/120 s of game time, so 59 frames make about 0.49 s, just
    // short of the 0.5 s delay.
    frames(59);
    EXPECT_EQ(w->ticks, 0);
    frames(1);  // 0.5 s of game time = 1 s of real time
    EXPECT_EQ(w->ticks, 1);
    // The pings fall at 0.25 s and 0.5 s of game time.
    EXPECT_EQ(w->pings, 2);
    EXPECT_FALSE(w->isInvoking("Tick"));
    Time::setTimeScale(1);

    // They keep going through stop-all and deactivation.
    w->stopAllRoutines();
    object->setActive(false);
    // At full scale 30 frames are 0.5 s, which is two more pings, although the object is inactive.
    frames(30);
    EXPECT_EQ(w->pings, 4);
    w->cancelInvoke("Ping");
    EXPECT_FALSE(w->isInvoking());
    frames(30);
    EXPECT_EQ(w->pings, 4);

    object->setActive(true);
    w->invoke("Tick", 0.1f);
    w->invoke("Tick", 0.2f);
    // Without a name both pending calls are dropped, so the tick count stays at 1.
    w->cancelInvoke();
    frames(30);
    EXPECT_EQ(w->ticks, 1);

    // The repeating call is still pending when its owner is destroyed, and must not run on a
    // component that is gone.
    w->invokeRepeating("Ping", 0, 0.1f);
    w->invoke("NoSuchMethod", 0);  // logged, harmless
    Ref<Worker> ref(w);
    object->destroy();
    frames(30);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.liveComponentCount(), 0u);
}

TEST_F(RoutineTest, FixedStepsAreCappedAndPausedWithoutDebt) {
    int fixed = 0;
    float fixedDt = 0;
    object->addComponent<Recorder>("f")->atFixed = [&](Recorder&) {
        ++fixed;
        // Inside a fixed step deltaTime is the fixed length, 0.02 s. Outside it is the frame's
        // length again, as checked below.
        fixedDt = Time::deltaTime();
    };
    log.clear();
    frames(60);  // one second
    // One second holds 50 steps of 0.02 s, and rounding in the running sum may move one step
    // across the end.
    EXPECT_NEAR(fixed, 50, 1);
    EXPECT_FLOAT_EQ(fixedDt, 0.02f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1 / 60.0f);

    fixed = 0;
    frames(1, 1.0f);  // a long hitch: at most 8 steps
    // A full second would need 50 steps. The cap keeps one slow frame from making the next one
    // slow too.
    EXPECT_EQ(fixed, 8);

    fixed = 0;
    Time::setTimeScale(0);
    frames(120);
    EXPECT_EQ(fixed, 0);
    Time::setTimeScale(1);
    frames(1);
    // The pause lasted two real seconds, which would be 100 steps if they were owed. One frame is
    // shorter than a step, so only a small remainder from before can add to it.
    EXPECT_LE(fixed, 2);  // no catching up after the pause
    fixed = 0;
    Time::setTimeScale(0.5f);
    frames(120);  // two real seconds are one game second
    EXPECT_NEAR(fixed, 50, 1);
}

TEST_F(RoutineTest, BadTimeInputIsContained) {
    // A NaN or negative scale becomes 0, which pauses the game instead of spoiling the clock.
    Time::setTimeScale(std::nanf(""));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::setTimeScale(-2);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::setTimeScale(1);
    float before = Time::time();
    // Time is a running sum, so a single NaN or infinity let in here would stay in it for good.
    engine.step(std::nanf(""));
    engine.step(-1);
    engine.step(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isfinite(Time::time()));
    EXPECT_TRUE(std::isfinite(Time::realtimeSinceStartup()));
    // The negative step must not turn the clock back.
    EXPECT_GE(Time::time(), before);
}
