/*
 * Drives animators through a real engine with fixed time steps and checks states, transitions,
 * clip events and poses. Controllers and clips are built in code with short, round lengths, so
 * each expected state or event count can be worked out by hand. A probe component on the animated
 * object records which event methods were called, and the fixture counts logged warnings. Most
 * tests follow one pattern: build a controller, make a rig, set parameters, advance the time, then
 * read the state or the probe. Controllers are shared between rigs, while playback and parameter
 * values belong to each animator.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

using namespace eng;

namespace {

// Records the clip events it receives, with the animator's state time.
class EventProbe : public Component {
    VS_COMPONENT(EventProbe)
  public:
    std::vector<std::string> calls;
    std::vector<int> hitArgs;
    // Lets one probe destroy its own object from inside an event, while others with the same clip
    // just record the call.
    bool destroyOnDie = false;

    void Fire() { calls.push_back("Fire"); }
    void Start() { calls.push_back("Start"); }
    void Mid() { calls.push_back("Mid"); }
    void End() { calls.push_back("End"); }
    void ReloadDone() { calls.push_back("ReloadDone"); }
    // The call is recorded first, because the probe itself is gone once its object has been
    // destroyed and no member may be touched after that.
    void Die() {
        calls.push_back("Die");
        if (destroyOnDie) gameObject()->destroyImmediate();
    }
    void Hit(int n) {
        calls.push_back("Hit");
        hitArgs.push_back(n);
    }
    int count(const std::string& name) const {
        int n = 0;
        // The comparison yields 0 or 1, so adding it up counts the matches.
        for (auto& c : calls) n += c == name;
        return n;
    }
};
// Clip events name their method as a string, and C++ cannot look up a member function by its name.
// Each handler therefore has to be registered here; one added to the class needs its own line.
VS_METHOD(EventProbe, Fire);
VS_METHOD(EventProbe, Start);
VS_METHOD(EventProbe, Mid);
VS_METHOD(EventProbe, End);
VS_METHOD(EventProbe, ReloadDone);
VS_METHOD(EventProbe, Die);
VS_METHOD(EventProbe, Hit);

constexpr float kFrame = 1.0f / 60.0f;

// A struct, so that its helpers are public: the controller builders below are free functions and
// call AnimatorTest::clip.
struct AnimatorTest : ::testing::Test {
    Engine engine;
    int warnings = 0;
    int listener = -1;

    void SetUp() override {
        // The lambda captures this fixture, so the listener must be removed in TearDown; otherwise
        // a later log message would write to a destroyed object.
        listener =
            log::addListener([this](LogLevel l, const std::string&) { warnings += l == LogLevel::Warning; });
        log::setStderrLevel(LogLevel::Error);
    }
    void TearDown() override {
        log::removeListener(listener);
        log::setStderrLevel(LogLevel::Info);
        // The switch is global and one test turns it off. Resetting it here works even when that
        // test fails half way.
        Animator::setGlobalPoseEvaluation(true);
    }

    static AnimationClipPtr clip(const std::string& name, float length, bool loop) {
        return std::make_shared<AnimationClip>(name, length, loop);
    }
    // Plain pointers into the scene, which owns the objects. They are valid only until the root is
    // destroyed.
    struct Rig {
        SceneObject* root;
        Animator* animator;
        EventProbe* probe;
    };
    static Rig makeRig(AnimatorControllerPtr c, const std::string& name = "enemy") {
        SceneObject* o = SceneObject::create(name);
        // The probe sits on the same object as the animator, which is where the clip events
        // arrive.
        auto* probe = o->addComponent<EventProbe>();
        auto* a = o->addComponent<Animator>(std::move(c));
        return {o, a, probe};
    }
    void advance(float seconds, float dt = kFrame) {
        // The time is rounded to whole frames: 0.12 s at 60 frames per second is 7.2, so 7 frames
        // run. Without rounding, a quotient just below a whole number would lose a frame.
        int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) engine.step(dt);
    }
};

// Idle (0), Walk (1), Fire (3) picked by "AniState".
AnimatorControllerPtr soldierController(float blend = 0.0f) {
    auto c = std::make_shared<AnimatorController>("Soldier");
    c->addInt("AniState");
    c->addState("Idle", AnimatorTest::clip("Idle", 1.0f, true));
    c->addState("Walk", AnimatorTest::clip("Walk", 0.8f, true));
    c->addState("Fire", AnimatorTest::clip("AimFire_AK", 0.5f, true));
    // Each keyed state is entered from wherever the animator is as soon as AniState has its value.
    // The blend time is the same for all three.
    c->addIntKeyedState("AniState", 0, "Idle", blend);
    c->addIntKeyedState("AniState", 1, "Walk", blend);
    c->addIntKeyedState("AniState", 3, "Fire", blend);
    return c;
}

// A trigger "Hit" plays a one-shot stagger (restarting it when hit again)
// that returns to Idle when done.
AnimatorControllerPtr staggerController() {
    auto c = std::make_shared<AnimatorController>("Zombie");
    c->addTrigger("AniHit");
    c->addState("Idle", AnimatorTest::clip("Idle", 1.0f, true));
    auto hit = AnimatorTest::clip("Stagger", 0.4f, false);
    // An event at time 0 fires on entering the state, so counting it tells how often the stagger
    // was started. The 7 shows that the argument arrives.
    hit->addEvent(0.0f, "Hit", 7);
    c->addState("Stagger", hit);
    // toSelf allows the transition while Stagger is already playing; without it a second hit would
    // not restart the state.
    c->addAnyStateTransition("Stagger").ifTrigger("AniHit").blend(0).toSelf();
    // An exit time of 1.0 is one full pass, here 0.4 s.
    c->addTransition("Stagger", "Idle").exitAfter(1.0f).blend(0);
    return c;
}

}  // namespace

TEST_F(AnimatorTest, StateFollowsAniStateWithCrossFade) {
    Rig r = makeRig(soldierController(0.1f));
    engine.step(kFrame);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");

    r.animator->setInteger("AniState", 3);
    EXPECT_EQ(r.animator->getInteger("AniState"), 3);
    // One frame is about 0.017 s of a 0.1 s blend, so both the source and the target state can be
    // observed.
    engine.step(kFrame);
    EXPECT_TRUE(r.animator->isInTransition());
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");  // the source during the blend
    EXPECT_EQ(r.animator->getNextStateInfo().name, "Fire");
    // Seven more frames bring the blend to about 0.13 s, past its 0.1 s.
    advance(0.12f);
    EXPECT_FALSE(r.animator->isInTransition());
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Fire");
    EXPECT_TRUE(r.animator->getNextStateInfo().name.empty());

    // Staying at the same value never restarts the state.
    float before = r.animator->getCurrentStateInfo().normalizedTime;
    // Fire has now played for about 0.33 s of its 0.5 s. It is still in its first pass, so a
    // larger normalized time can only mean that it was not restarted.
    advance(0.2f);
    EXPECT_GT(r.animator->getCurrentStateInfo().normalizedTime, before);

    // A value changed during a blend is picked up once the blend is over.
    r.animator->setInteger("AniState", 1);
    engine.step(kFrame);
    // The blend towards Walk started a frame ago and is still running. The wait that follows is
    // long enough for the rest of it and for a second blend back to Idle.
    r.animator->setInteger("AniState", 0);
    advance(0.3f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedOnce) {
    Rig r = makeRig(staggerController());
    engine.step(kFrame);
    r.animator->setTrigger("AniHit");
    EXPECT_TRUE(r.animator->isTriggerSet("AniHit"));
    engine.step(kFrame);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Stagger");
    // Taking the transition clears the trigger. If it stayed set, the stagger would restart on
    // every frame.
    EXPECT_FALSE(r.animator->isTriggerSet("AniHit"));
    EXPECT_EQ(r.probe->hitArgs, std::vector<int>{7});  // entry event with its argument

    // 0.3 s is still inside the 0.4 s stagger; the next 0.2 s go past its end.
    advance(0.3f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Stagger");
    advance(0.2f);  // the stagger ends by exit time and is not entered again
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");
    advance(1.0f);
    EXPECT_EQ(r.probe->count("Hit"), 1);

    // Hit again during a stagger: it restarts.
    r.animator->setTrigger("AniHit");
    advance(0.3f);
    r.animator->setTrigger("AniHit");
    // 0.6 s after the first of these two hits, a stagger that had not restarted would have ended
    // at 0.4 s. The count rises from 1 to 3, one entry event for each hit.
    advance(0.3f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Stagger");
    EXPECT_EQ(r.probe->count("Hit"), 3);

    // A trigger set and reset before the next evaluation does nothing.
    advance(0.5f);
    r.animator->setTrigger("AniHit");
    // Nothing is evaluated between setting and resetting, since no frame is stepped.
    r.animator->resetTrigger("AniHit");
    advance(0.5f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");
    EXPECT_EQ(r.probe->count("Hit"), 3);
}

TEST_F(AnimatorTest, TriggerStatePlaysThroughBeforeKeyedStatesResume) {
    auto c = soldierController();
    c->addTrigger("AniHit");
    c->addState("Stagger", clip("Stagger", 0.4f, false));
    // Without this flag the transition keyed to Walk, whose condition holds all the time, would
    // take the animator out of the stagger at once. No exit transition is needed: when the clip
    // has ended, the keyed state takes over.
    c->mutableState("Stagger")->playThrough = true;
    c->addAnyStateTransition("Stagger").ifTrigger("AniHit").blend(0).toSelf();
    Rig r = makeRig(c);
    r.animator->setInteger("AniState", 1);
    engine.step(kFrame);
    r.animator->setTrigger("AniHit");
    advance(0.3f);  // "AniState" still asks for Walk, the stagger goes on
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Stagger");
    // 0.45 s in total, just past the 0.4 s clip.
    advance(0.15f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Walk");
}

// Events at the start, inside and at the end of a short looping clip fire
// once per pass, whatever the frame length.
TEST_F(AnimatorTest, LoopedEventsFireOncePerPassForAnyFrameLength) {
    // The longest step of 0.29 s spans almost three passes of the 0.1 s clip, so a single frame
    // has to deliver the same event several times.
    for (float dt : {1.0f / 60.0f, 0.05f, 0.29f}) {
        SCOPED_TRACE(dt);
        auto loop = clip("Run", 0.1f, true);
        loop->addEvent(0.0f, "Start");
        loop->addEvent(0.03f, "Mid");
        loop->addEvent(0.1f, "End");
        auto c = std::make_shared<AnimatorController>("Loop");
        c->addState("Run", loop);
        Rig r = makeRig(c);
        advance(1.45f, dt);  // passes end at 0.1, 0.2 ... 1.4
        // Start falls on 0, 0.1 ... 1.4 and Mid on 0.03 ... 1.43, 15 times each; End falls on 0.1
        // ... 1.4, 14 times. Stopping at 1.45 s keeps a distance from every event, so rounding
        // cannot change the counts.
        EXPECT_EQ(r.probe->count("Start"), 15);
        EXPECT_EQ(r.probe->count("Mid"), 15);
        EXPECT_EQ(r.probe->count("End"), 14);
        r.root->destroyImmediate();
    }
}

TEST_F(AnimatorTest, EventsKeepTheirOrderAcrossALoopBoundary) {
    // The events are added out of time order on purpose: they must fire by their time, not by the
    // order in which they were added.
    auto loop = clip("Walk", 1.0f, true);
    loop->addEvent(0.5f, "Mid");
    loop->addEvent(1.0f, "End");
    loop->addEvent(0.0f, "Start");
    auto c = std::make_shared<AnimatorController>("Walk");
    c->addState("Walk", loop);
    Rig r = makeRig(c);
    engine.step(0.3f);
    // The time goes from 0.3 to 0.6 and passes Mid at 0.5; Start already fired in the first step.
    engine.step(0.3f);
    EXPECT_EQ(r.probe->calls, (std::vector<std::string>{"Start", "Mid"}));
    r.probe->calls.clear();
    engine.step(0.3f);
    engine.step(0.3f);  // 0.9 -> 1.2 crosses the loop boundary
    // End at 1.0 closes the old pass and Start at 0 opens the new one. Both fall on the same
    // moment, and End has to come first.
    EXPECT_EQ(r.probe->calls, (std::vector<std::string>{"End", "Start"}));
}

TEST_F(AnimatorTest, EventAtTheEndOfAOneShotClipFiresOnce) {
    auto reload = clip("Reload_AK", 1.5f, false);
    // The event sits exactly at the clip length, 1.5 s. A one-shot clip has no next pass, so this
    // end point must be included.
    reload->addEvent(1.0f * reload->length(), "ReloadDone");
    auto c = std::make_shared<AnimatorController>("Reload");
    c->addState("Reload", reload);
    Rig r = makeRig(c);
    advance(1.4f);
    EXPECT_EQ(r.probe->count("ReloadDone"), 0);
    // Far beyond the end: the time keeps growing past 1 while the finished state stays current,
    // yet the event must not repeat.
    advance(3.0f);
    EXPECT_EQ(r.probe->count("ReloadDone"), 1);
    EXPECT_GT(r.animator->getCurrentStateInfo().normalizedTime, 1.0f);

    // Playing the state again is a new pass.
    r.animator->play("Reload");
    advance(2.0f);
    EXPECT_EQ(r.probe->count("ReloadDone"), 2);
}

TEST_F(AnimatorTest, EventsAddedToASharedClipByEveryInstanceFireOnce) {
    auto fire = clip("AimFire_AK", 1.0f, true);
    auto c = std::make_shared<AnimatorController>("Shared");
    c->addState("Fire", fire);
    std::vector<Rig> rigs;
    for (int i = 0; i < 3; ++i) {
        rigs.push_back(makeRig(c, "soldier" + std::to_string(i)));
        // What every new enemy does when it is created.
        c->findClip("AimFire_AK")->addEvent(0.9f * fire->length(), "Fire");
    }
    // The three rigs share one clip, and each of them added the same event. An event with the same
    // time and method is accepted once, so one remains; otherwise every soldier would fire three
    // times per pass.
    EXPECT_EQ(fire->events().size(), 1u);
    EXPECT_FALSE(fire->addEvent(0.9f, "Fire"));
    EXPECT_TRUE(fire->addEvent(0.9f, "Mid"));  // another method at the same time is a new event
    advance(1.0f);
    // The clip is shared but the playback is not, so each probe gets its own single call.
    for (auto& r : rigs) EXPECT_EQ(r.probe->count("Fire"), 1);
}

TEST_F(AnimatorTest, StateLengthFollowsStateAndAnimatorSpeed) {
    auto c = std::make_shared<AnimatorController>("Speed");
    // The last argument is the state's speed: a 2 s clip at speed 2 takes 1 s.
    c->addState("Die", clip("Die", 2.0f, false), 2.0f);
    Rig r = makeRig(c);
    // The start state can be read before any frame has run.
    AnimatorStateInfo info = r.animator->getCurrentStateInfo(0);
    EXPECT_EQ(info.name, "Die");
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_FALSE(info.loop);
    advance(0.5f);
    EXPECT_NEAR(r.animator->getCurrentStateInfo().normalizedTime, 0.5f, 0.02f);
    r.animator->speed = 0.5f;
    // Both speeds multiply: 2 s / (2 * 0.5) = 2 s.
    EXPECT_FLOAT_EQ(r.animator->getCurrentStateInfo().length, 2.0f);
    r.animator->speed = 0.0f;  // frozen: the clip's own length
    // At speed 0 the division has no result, so the clip's length of 2 s is reported unscaled.
    EXPECT_FLOAT_EQ(r.animator->getCurrentStateInfo().length, 2.0f);
    float frozen = r.animator->getCurrentStateInfo().normalizedTime;
    advance(0.5f);
    EXPECT_FLOAT_EQ(r.animator->getCurrentStateInfo().normalizedTime, frozen);

    // The loop override of a state wins over the clip's flag.
    c->addState("Spin", clip("Spin", 1.0f, false), 1.0f, true);
    r.animator->speed = 1.0f;
    r.animator->play("Spin");
    engine.step(kFrame);
    EXPECT_TRUE(r.animator->getCurrentStateInfo().loop);
}

TEST_F(AnimatorTest, ExitTimeOfALoopingStateIsPassedOncePerLoop) {
    auto c = std::make_shared<AnimatorController>("Exit");
    c->addBool("Go");
    c->addState("Loop", clip("Loop", 1.0f, true));
    c->addState("Next", clip("Next", 1.0f, true));
    // Both conditions have to hold: Go is set, and the playback passes the middle of a loop.
    c->addTransition("Loop", "Next").ifBool("Go", true).exitAfter(0.5f).blend(0);
    Rig r = makeRig(c);
    advance(0.7f);
    r.animator->setBool("Go", true);  // past this loop's exit point: wait for the next one
    // The time is now 1.3 s. The exit point at 0.5 s was passed before Go was set and the next one
    // is at 1.5 s, so Loop has to go on; at 1.6 s it has been left.
    advance(0.6f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Loop");
    advance(0.3f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Next");
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesStatesEventsAndPose) {
    auto loop = clip("Walk", 1.0f, true);
    loop->addEvent(0.5f, "Mid");
    loop->addRotationKey("Hips", 0.0f, Vector3{0, 0, 0});
    loop->addRotationKey("Hips", 1.0f, Vector3{0, 90, 0});
    auto c = std::make_shared<AnimatorController>("Walk");
    c->addState("Walk", loop);
    Rig r = makeRig(c);
    // The bone is created after the animator was added and is still found by name.
    SceneObject* hips = SceneObject::create("Hips", r.root);
    // Stops before the event at 0.5 s, so a call during the pause would show in the count.
    advance(0.25f);
    const float t = r.animator->getCurrentStateInfo().normalizedTime;
    const Quaternion pose = hips->transform().localRotation();
    Time::setTimeScale(0);
    advance(2.0f);
    EXPECT_FLOAT_EQ(r.animator->getCurrentStateInfo().normalizedTime, t);
    EXPECT_EQ(hips->transform().localRotation(), pose);
    EXPECT_EQ(r.probe->count("Mid"), 0);
    Time::setTimeScale(1);
    // 0.25 + 0.3 = 0.55 s passes Mid for the first time, which shows that playback continues where
    // it was frozen.
    advance(0.3f);
    EXPECT_EQ(r.probe->count("Mid"), 1);

    // An animator on real time keeps going while the game is paused.
    r.animator->useUnscaledTime = true;
    Time::setTimeScale(0);
    // One more second of real time leads to 1.55 s and passes Mid again at 1.5 s.
    advance(1.0f);
    // The time scale is global, so it is put back to 1 before the test ends.
    Time::setTimeScale(1);
    EXPECT_EQ(r.probe->count("Mid"), 2);
}

TEST_F(AnimatorTest, PoseInterpolatesBetweenKeysAndCrossFades) {
    auto turn = clip("Turn", 1.0f, false);
    turn->addRotationKey("Hips/Spine", 0.0f, Vector3{0, 0, 0});
    turn->addRotationKey("Hips/Spine", 1.0f, Vector3{0, 90, 0});
    turn->addPositionKey("Hips", 0.0f, Vector3{0, 1, 0});
    turn->addPositionKey("Hips", 1.0f, Vector3{0, 2, 0});
    auto hold = clip("Hold", 1.0f, true);
    hold->addRotationKey("Spine", 0.0f, Vector3{0, 180, 0});  // found by the bone's name alone
    auto c = std::make_shared<AnimatorController>("Pose");
    c->addState("Turn", turn);
    c->addState("Hold", hold);

    SceneObject* root = SceneObject::create("enemy");
    // Model stands between the root and the hips, although the key path starts at "Hips". The path
    // therefore has to match further down the tree too.
    SceneObject* model = SceneObject::create("Model", root);
    SceneObject* hips = SceneObject::create("Hips", model);
    SceneObject* spine = SceneObject::create("Spine", hips);
    // A value no clip animates, used below to show that rotation keys leave the position
    // untouched.
    spine->transform().setLocalPosition({0, 0.3f, 0});
    auto* a = root->addComponent<Animator>(c);

    // Half way through the 1 s clip: 0 to 90 degrees gives 45, and a height from 1 to 2 gives 1.5.
    advance(0.5f);
    EXPECT_NEAR(spine->transform().localEulerAngles().y, 45.0f, 1.0f);
    EXPECT_NEAR(hips->transform().localPosition().y, 1.5f, 0.02f);
    EXPECT_FLOAT_EQ(spine->transform().localPosition().y, 0.3f);  // no position keys: left alone
    advance(1.0f);
    EXPECT_NEAR(spine->transform().localEulerAngles().y, 90.0f, 0.01f);  // held at the end

    a->crossFade("Hold", 0.2f);
    advance(0.1f);
    EXPECT_TRUE(a->isInTransition());
    // Half of the 0.2 s blend has passed. Turn is held at 90 and Hold stands at 180, so the middle
    // is 135; the tolerance allows for where the frames fall.
    EXPECT_NEAR(spine->transform().localEulerAngles().y, 135.0f, 6.0f);
    // The blend pulls the hips (not animated by Hold) back towards their rest pose.
    EXPECT_LT(hips->transform().localPosition().y, 2.0f);
    advance(0.2f);
    EXPECT_NEAR(spine->transform().localEulerAngles().y, 180.0f, 0.01f);
}

TEST_F(AnimatorTest, HeadlessModeSkipsPosesButKeepsTimingAndEvents) {
    auto turn = clip("Turn", 1.0f, true);
    turn->addRotationKey("Hips", 0.0f, Vector3{0, 0, 0});
    turn->addRotationKey("Hips", 1.0f, Vector3{0, 90, 0});
    turn->addEvent(0.5f, "Mid");
    auto c = std::make_shared<AnimatorController>("Pose");
    c->addState("Turn", turn);
    Rig cheap = makeRig(c, "cheap");
    Rig needed = makeRig(c, "needed");
    // Asks for poses even when they are switched off globally; both rigs otherwise use the same
    // controller.
    needed.animator->alwaysEvaluatePose = true;
    SceneObject* cheapHips = SceneObject::create("Hips", cheap.root);
    SceneObject* neededHips = SceneObject::create("Hips", needed.root);

    Animator::setGlobalPoseEvaluation(false);
    advance(0.6f);
    EXPECT_EQ(cheapHips->transform().localRotation(), Quaternion::identity());
    // 0.6 of the way from 0 to 90 degrees is 54, so the bone has clearly been turned.
    EXPECT_GT(neededHips->transform().localEulerAngles().y, 45.0f);
    EXPECT_EQ(cheap.probe->count("Mid"), 1);
    // Only the pose is skipped: the time runs on as usual, and game logic tied to clip events
    // works without it.
    EXPECT_NEAR(cheap.animator->getCurrentStateInfo().normalizedTime, 0.6f, 0.02f);

    needed.animator->evaluatePoses = false;  // the per-animator switch wins over the override
    const Quaternion held = neededHips->transform().localRotation();
    advance(0.2f);
    EXPECT_EQ(neededHips->transform().localRotation(), held);
}

TEST_F(AnimatorTest, BadRequestsWarnOnceAndChangeNothing) {
    Rig r = makeRig(soldierController());
    r.animator->setInteger("NoSuchParam", 2);
    r.animator->setInteger("NoSuchParam", 3);
    // The same unknown name is reported once, so a bad call made every frame does not flood the
    // log.
    EXPECT_EQ(warnings, 1);
    r.animator->setFloat("AniState", 1.0f);  // wrong type
    // A setter of the wrong type must leave the stored number alone instead of converting it.
    EXPECT_EQ(r.animator->getInteger("AniState"), 0);
    r.animator->play("NoSuchState");
    EXPECT_EQ(r.animator->getCurrentStateInfo(5).name, "");
    engine.step(kFrame);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");
    // Four kinds of bad request were made above: an unknown parameter, a wrong type, an unknown
    // state and a layer that does not exist.
    EXPECT_GE(warnings, 4);

    // No controller: nothing runs, nothing breaks.
    SceneObject* bare = SceneObject::create("bare");
    auto* a = bare->addComponent<Animator>();
    a->setTrigger("Die");
    engine.step(kFrame);
    // An animator without a controller answers with an empty state name, so callers need no
    // special case.
    EXPECT_EQ(a->getCurrentStateInfo().name, "");
    EXPECT_FALSE(a->isInTransition());
}

TEST_F(AnimatorTest, HandlerDestroyingItsOwnObjectDuringAnEvent) {
    auto die = clip("Die", 1.0f, false);
    // Both events fall on the same moment and so become due in the same frame. After Die has
    // destroyed the object, the animator must not go on to deliver Fire.
    die->addEvent(0.2f, "Die");
    die->addEvent(0.2f, "Fire");
    auto c = std::make_shared<AnimatorController>("Die");
    c->addState("Die", die);
    Rig r = makeRig(c);
    Rig other = makeRig(c, "other");
    r.probe->destroyOnDie = true;
    // A Ref turns false when its target is destroyed. After the step the plain pointers in r are
    // dead, so the test looks only at this handle and at the other rig.
    Ref<Animator> handle(r.animator);
    advance(0.5f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(other.probe->count("Die"), 1);
    // The second rig is played in the same frames and must still receive both events, so the
    // destruction may not disturb the run over the remaining animators.
    EXPECT_EQ(other.probe->count("Fire"), 1);
}

TEST_F(AnimatorTest, DisableResetsAndCopiesStartFresh) {
    Rig r = makeRig(soldierController());
    r.animator->setInteger("AniState", 1);
    advance(0.2f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Walk");

    SceneObject* copy = SceneObject::instantiate(r.root);
    auto* ca = copy->getComponent<Animator>();
    ASSERT_NE(ca, nullptr);
    // The copy uses the same controller object but starts with default parameter values, so
    // AniState is 0 although the source has 1.
    EXPECT_EQ(ca->controller(), r.animator->controller());
    EXPECT_EQ(ca->getInteger("AniState"), 0);

    // Switching the object off and on again resets parameters and state, so an object that is
    // reused does not resume its old action.
    r.root->setActive(false);
    r.root->setActive(true);
    EXPECT_EQ(r.animator->getInteger("AniState"), 0);
    engine.step(kFrame);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");

    // With this flag the parameters survive the same switch.
    r.animator->keepStateOnDisable = true;
    r.animator->setInteger("AniState", 3);
    r.root->setActive(false);
    r.root->setActive(true);
    EXPECT_EQ(r.animator->getInteger("AniState"), 3);
}

TEST_F(AnimatorTest, ConditionsReadTheirParameterByNameAfterTheControllerChanges) {
    auto c = std::make_shared<AnimatorController>("Guard");
    c->addInt("AniState");
    c->addState("Idle", clip("Idle", 1.0f, true));
    c->addState("Fire", clip("Fire", 0.5f, true));
    c->addState("Walk", clip("Walk", 0.8f, true));
    // The reference is kept and edited after more has been added to the controller, so a stored
    // transition must stay where it is in memory.
    AnimatorTransition& toFire = c->addAnyStateTransition("Fire").ifEquals("AniState", 1).blend(0);
    c->addAnyStateTransition("Walk").ifEquals("Mode", 2).blend(0);  // "Mode" does not exist yet
    Rig r = makeRig(c);
    r.animator->setInteger("AniState", 1);
    advance(0.1f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Fire");

    // The condition now names another parameter: it reads that one, not the one it found before.
    c->addInt("Mode");
    // The edit goes straight to the condition. A parameter position remembered from the old name
    // would still read AniState, which is 1, and fire wrongly.
    toFire.conditions[0].parameter = "Mode";
    r.animator->play("Idle");
    advance(0.1f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");  // Mode is 0, AniState still 1
    // Now the parameter that the condition names has the value 1, so the same transition fires.
    r.animator->setInteger("Mode", 1);
    advance(0.1f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Fire");

    // A parameter added after a condition named it is found once it exists.
    r.animator->setInteger("Mode", 2);
    advance(0.1f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Walk");

    // A copied transition (another controller, another order) finds its own.
    auto other = std::make_shared<AnimatorController>("Copy");
    // The two parameters are added in the opposite order to the first controller, so a position
    // carried over with the copied transition would point to the wrong one.
    other->addInt("Mode");
    other->addInt("AniState");
    other->addState("Idle", clip("Idle", 1.0f, true));
    other->addState("Fire", clip("Fire", 0.5f, true));
    AnimatorTransition& copied = other->addAnyStateTransition("Fire");
    copied = toFire;
    // The target is stored as a state index counted from zero: Idle is 0 and Fire is 1 in this
    // controller.
    copied.to = 1;
    copied.conditions[0].parameter = "AniState";
    Rig o = makeRig(other);
    // Mode would satisfy the condition if the copy still read it; nothing may happen until
    // AniState itself becomes 1.
    o.animator->setInteger("Mode", 1);
    advance(0.1f);
    EXPECT_EQ(o.animator->getCurrentStateInfo().name, "Idle");
    o.animator->setInteger("AniState", 1);
    advance(0.1f);
    EXPECT_EQ(o.animator->getCurrentStateInfo().name, "Fire");
}

TEST_F(AnimatorTest, AQuietLayerSeesEveryEditOfItsControllerAndParameters) {
    auto c = soldierController();
    c->addBool("Alert");
    Rig r = makeRig(c);
    r.animator->setInteger("AniState", 2);  // no state is keyed to 2: nothing fires, frame after frame
    // Many frames without a passing transition, so that a layer which skips repeated checks would
    // be doing so by now. The edits below must wake it.
    advance(0.2f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");
    // A value set away and back within a frame leaves the answer as it was.
    r.animator->setInteger("AniState", 1);
    r.animator->setInteger("AniState", 2);
    engine.step(kFrame);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Idle");

    // A transition added through the controller, whose condition already holds.
    c->addAnyStateTransition("Walk").ifEquals("AniState", 2).blend(0);
    // No parameter has changed since the last frame; only the new transition can cause the move to
    // Walk.
    engine.step(kFrame);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Walk");

    // One edited in place while the layer is quiet, then announced.
    AnimatorTransition& toFire = c->addTransition("Walk", "Fire").ifBool("Alert", true).blend(0);
    advance(0.2f);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Walk");
    // Changed through the reference, the controller has no part in the edit, so edited() has to
    // tell it. Alert is still false, which the inverted condition accepts.
    toFire.conditions[0].mode = AnimatorConditionMode::IfNot;
    c->edited();
    engine.step(kFrame);
    EXPECT_EQ(r.animator->getCurrentStateInfo().name, "Fire");
    // A float set to a value equal to the held one is still stored as given:
    // -0 passes the conditions as 0 does, but a reader can tell them apart.
    c->addFloat("ShootDir");
    r.animator->setFloat("ShootDir", 0.0f);
    // -0.0f == 0.0f is true, so a setter that skips equal values by that comparison would drop the
    // sign. Only signbit shows the difference.
    r.animator->setFloat("ShootDir", -0.0f);
    EXPECT_TRUE(std::signbit(r.animator->getFloat("ShootDir")));
}
