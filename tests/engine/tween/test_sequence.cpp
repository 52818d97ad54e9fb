/*
 * Checks sequences, which place several tweens, pauses and callbacks on one timeline. The fixture
 * steps time in frames of 1/60 s, and record(name) gives a callback that adds the name to a shared
 * log, so tests compare both the animated values and the order of events. Covered are building,
 * looping, nesting, destroyed owners and unscaled time.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "tween_fixture.h"

using namespace eng;

namespace {
// One object moves along x, and each move logs its name when it completes. Linear easing makes the
// position at a given time easy to work out.
struct SequenceTest : TweenTest {
    SceneObject* o = eng::SceneObject::create("o");
    float x() const { return o->transform().localPosition().x; }
    TweenHandle moveX(float to, float d, const char* name) {
        return Tween::moveLocalX(o->transform(), to, d).setEase(Ease::Linear).onComplete(record(name));
    }
};
}  // namespace

TEST_F(SequenceTest, AppendJoinIntervalAndCallbacksRunInOrder) {
    float scale = 1;
    Sequence s = Tween::sequence(o)
                     .append(moveX(1, 1, "first"))
                     .join(Tween::to(
                               o, [&] { return scale; }, [&](float v) { scale = v; }, 3.0f, 0.5f)
                               .setEase(Ease::Linear)
                               .onComplete(record("joined")))
                     .appendCallback(record("callback"))
                     .append(moveX(3, 1, "second"))  // continues from where the first ended
                     .appendInterval(0.5f)
                     .insertCallback(0.25f, record("early"))
                     .onComplete(record("sequence"));
    // Two moves of 1 s and the 0.5 s interval. The joined tween runs beside the first move and the
    // inserted callback sits at a fixed time, so neither adds length.
    EXPECT_FLOAT_EQ(s.duration(), 2.5f);
    frames(30);
    EXPECT_NEAR(x(), 0.5f, 1e-3f);
    EXPECT_NEAR(scale, 3.0f, 1e-3f);
    // "early" was added near the end but fires first, because its position is the absolute time
    // 0.25 s.
    EXPECT_EQ(log, (std::vector<std::string>{"early", "joined"}));
    frames(45);  // 1.25 s
    EXPECT_NEAR(x(), 1.5f, 1e-3f);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "joined", "first", "callback"}));
    frames(60);  // 2.25 s: in the trailing interval
    EXPECT_FLOAT_EQ(x(), 3.0f);
    EXPECT_EQ(log.back(), "second");
    EXPECT_TRUE(s.active());
    frames(15);
    EXPECT_EQ(log.back(), "sequence");
    EXPECT_FALSE(s.active());
}

TEST_F(SequenceTest, LoopsReplayTheWholeTimeline) {
    int callbacks = 0;
    Sequence s = Tween::sequence(o)
                     .append(moveX(1, 0.5f, "a"))
                     .append(moveX(0, 0.5f, "b"))
                     .insertCallback(0.0f, [&] { ++callbacks; })
                     .setLoops(2);
    frames(75);  // 1.25 s: second loop, a quarter in
    EXPECT_NEAR(x(), 0.5f, 1e-3f);
    // A callback at time zero fires at the start of every loop, not just the first.
    EXPECT_EQ(callbacks, 2);
    frames(60);
    EXPECT_NEAR(x(), 0.0f, 1e-4f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_FALSE(s.active());

    // Yoyo: plays forward, then backward.
    Sequence y = Tween::sequence(o).append(moveX(2, 1.0f, "y")).setLoops(2, LoopType::Yoyo);
    // 1.5 s in, the backward pass is half done, so x is back from 2 to 1.
    frames(90);
    EXPECT_NEAR(x(), 1.0f, 1e-3f);
    frames(40);
    EXPECT_NEAR(x(), 0.0f, 1e-4f);
    EXPECT_FALSE(y.active());
}

TEST_F(SequenceTest, PrependDelayAndNestedTweensAreNotTopLevel) {
    TweenHandle inner = moveX(4, 1, "inner").setDelay(0.5f);
    Sequence s = Tween::sequence().append(inner).prependInterval(0.5f);
    // The tween's own delay counts: 0.5 prepended, 0.5 delay and 1 of movement.
    EXPECT_FLOAT_EQ(s.duration(), 2.0f);
    EXPECT_FALSE(Tween::isTweening(o));  // the move belongs to the sequence now
    // Killing by owner finds top-level tweens only, so it cannot pull one out of a running
    // sequence.
    EXPECT_EQ(Tween::kill(o), 0);
    frames(60);
    // After 1 s the interval and the delay have just passed and the move is about to start; half a
    // second later it is halfway, at 2.
    EXPECT_NEAR(x(), 0.0f, 1e-4f);
    frames(30);
    EXPECT_NEAR(x(), 2.0f, 1e-3f);
    // A tween can be in one sequence only, and a sequence cannot change once played.
    Sequence other = Tween::sequence().append(inner);
    EXPECT_FLOAT_EQ(other.duration(), 0.0f);
    s.append(moveX(9, 1, "late"));
    EXPECT_FLOAT_EQ(s.duration(), 2.0f);
    // Passing true completes before killing, so the object jumps to its end position of 4.
    s.kill(true);
    EXPECT_FLOAT_EQ(x(), 4.0f);
    EXPECT_FALSE(inner.active());
}

TEST_F(SequenceTest, ChildrenOfDestroyedOwnersAreSkipped) {
    SceneObject* other = SceneObject::create("other");
    // The sequence has no owner itself, so destroying one child's object does not end the whole of
    // it.
    Sequence s = Tween::sequence()
                     .append(Tween::moveLocalX(other->transform(), 5, 1).onComplete(record("other")))
                     .join(moveX(1, 1, "mine"));
    frames(10);
    other->destroyImmediate();
    frames(60);
    // The orphaned move neither runs nor reports completion, yet the timeline still plays to its
    // end.
    EXPECT_EQ(log, (std::vector<std::string>{"mine"}));
    EXPECT_FALSE(s.active());
}

TEST_F(SequenceTest, UnscaledSequenceRunsWhilePaused) {
    Time::setTimeScale(0);
    // setUpdate(true) runs the sequence on unscaled time; the one below uses scaled time, which
    // stands still.
    Tween::sequence(o).append(moveX(1, 1, "a")).setUpdate(true);
    Tween::sequence(o).appendInterval(1).appendCallback(record("scaled"));
    // One frame more than a second, so rounding cannot leave the move just short of its end.
    frames(61);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    // The time scale is global and would otherwise stay at zero for the tests that follow.
    Time::setTimeScale(1);
}
