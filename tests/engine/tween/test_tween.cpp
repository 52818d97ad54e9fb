/*
 * Checks tweens from start to finish by stepping a real engine at a fixed frame length and
 * comparing values with hand-computed ones. A test builds a tween, lets the fixture's frames() or
 * seconds() move time on, then reads the animated property, the handle and the callbacks recorded
 * in the fixture's log. Dial supplies a plain float to animate wherever a transform would only add
 * noise. Tweens hold references into the test's locals, so a tween must have ended or been killed
 * before those locals go away and the engine steps again.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/tween/tween_system.h"
#include "tween_fixture.h"

using namespace eng;

namespace {
// A float property owned by a scene object.
struct Dial {
    // The tween is tied to this object, so destroying it ends the tween while the Dial itself
    // lives on.
    SceneObject* object = SceneObject::create("dial");
    float value = 0;
    // Counts setter calls, so a test can tell "no longer written" from "written with the same
    // value".
    int writes = 0;
    // Both lambdas capture this, so the Dial must stay in place and outlive the tween. Linear ease
    // keeps the expected values simple: a quarter of the time gives a quarter of the way.
    TweenHandle to(float target, float duration) {
        return Tween::to(
                   object, [this] { return value; },
                   [this](float v) {
                       value = v;
                       ++writes;
                   },
                   target, duration)
            .setEase(Ease::Linear);
    }
};
}  // namespace

TEST_F(TweenTest, GameAndRealTimeUnderTimeScales) {
    struct Case {
        float timeScale;
        bool unscaled;
        float expected;  // value after one real second
    };
    // With a time scale of 0.5, half a real second is 0.25 s of game time, so the 0 -> 1 tween
    // stands at 0.25. The unscaled cases ignore the scale and run on even at 0.
    for (Case c : {Case{1, false, 1}, Case{0.5f, false, 0.5f}, Case{0, false, 0}, Case{0, true, 1},
                   Case{0.5f, true, 1}}) {
        Dial d;
        Time::setTimeScale(c.timeScale);
        TweenHandle h = d.to(1.0f, 1.0f).setUpdate(c.unscaled);
        seconds(0.5f);
        EXPECT_NEAR(d.value, c.expected * 0.5f, 1e-4f) << c.timeScale << " " << c.unscaled;
        seconds(0.5f);
        EXPECT_NEAR(d.value, c.expected, 1e-4f) << c.timeScale << " " << c.unscaled;
        EXPECT_EQ(h.active(), c.expected < 1.0f);  // done tweens go away
        // Slowed or frozen tweens are still alive here and point into d, which dies at the end of
        // this pass; the next pass steps the same engine.
        h.kill();
        // The scale is global state and would otherwise leak into the next test.
        Time::setTimeScale(1);
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndStartIsReadAfterTheDelay) {
    SceneObject* o = SceneObject::create("o");
    TweenHandle h = Tween::moveLocalX(o->transform(), 10.0f, 1.0f).setDelay(0.5f);
    // Still inside the delay, so the start value has not been read yet. The move below makes it 2,
    // and the tween covers 2 -> 10 instead of 0 -> 10.
    seconds(0.25f);
    o->transform().setLocalPosition({2, 5, 0});  // moved during the delay
    seconds(0.25f);
    seconds(0.5f);  // half-way: OutQuad(0.5) = 0.75
    EXPECT_NEAR(o->transform().localPosition().x, 2 + 8 * 0.75f, 1e-3f);
    EXPECT_FLOAT_EQ(o->transform().localPosition().y, 5.0f);  // other axes untouched
    // One second has passed in total, but elapsed() does not count the half second of delay.
    EXPECT_NEAR(h.elapsed(), 0.5f, 1e-4f);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 10.0f);
    EXPECT_FALSE(h.active());
}

TEST_F(TweenTest, PerAxisMoveLeavesOtherAxesLive) {
    SceneObject* parent = SceneObject::create("p");
    parent->transform().setPosition({100, 0, 0});
    SceneObject* o = SceneObject::create("o", parent);
    // The target is a world height. Both the parent's offset and the outside x moves must survive
    // the tween's writes.
    Tween::moveY(o->transform(), 10.0f, 1.0f).setEase(Ease::Linear);
    for (int i = 1; i <= 30; ++i) {
        Vector3 p = o->transform().position();
        o->transform().setPosition({p.x + 1, p.y, p.z});  // something else moves x meanwhile
        frames(1);
    }
    // x starts at the parent's 100 and gains 1 in each of 30 frames. A tween that wrote back an x
    // stored at its start would lose those steps.
    EXPECT_NEAR(o->transform().position().x, 130.0f, 1e-3f);
    EXPECT_NEAR(o->transform().position().y, 5.0f, 1e-3f);
}

TEST_F(TweenTest, RelativeFromAndScale) {
    SceneObject* o = SceneObject::create("o");
    o->transform().setLocalPosition({1, 1, 0});
    // With setRelative() the vector is an offset: x goes from 1 to 1 + 2 = 3 and passes 2
    // half-way.
    Tween::moveLocal(o->transform(), {2, 0, 0}, 1.0f).setRelative().setEase(Ease::Linear);
    // from(): jumps to the given value now and plays back to the current one.
    o->transform().setLocalScale({2, 2, 2});
    Tween::scale(o->transform(), 0.0f, 1.0f).from().setEase(Ease::Linear);
    // No frame has run yet, so from() itself must have written the start value.
    EXPECT_EQ(o->transform().localScale(), Vector3::zero());
    seconds(0.5f);
    EXPECT_NEAR(o->transform().localPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(o->transform().localScale().y, 1.0f, 1e-4f);
    seconds(0.5f);
    EXPECT_NEAR(o->transform().localPosition().x, 3.0f, 1e-4f);
    EXPECT_EQ(o->transform().localScale(), Vector3(2, 2, 2));
}

TEST_F(TweenTest, LoopKinds) {
    struct Case {
        LoopType type;
        int loops;
        float atOneAndAHalf;  // value 1.5 s in (0 -> 1 over 1 s, Linear)
        float atEnd;
        int steps;
    };
    // At 1.5 s each case is half-way through its second loop: Yoyo is coming back (0.5), Restart
    // is going up again (0.5), Incremental adds to the first loop's end (1 + 0.5). An even Yoyo
    // count ends at 0, an odd one at 1.
    for (Case c :
         {Case{LoopType::Yoyo, 2, 0.5f, 0.0f, 2}, Case{LoopType::Yoyo, 3, 0.5f, 1.0f, 3},
          Case{LoopType::Restart, 2, 0.5f, 1.0f, 2}, Case{LoopType::Incremental, 3, 1.5f, 3.0f, 3}}) {
        Dial d;
        int steps = 0, completes = 0;
        d.to(1.0f, 1.0f).setLoops(c.loops, c.type).onStepComplete([&] { ++steps; }).onComplete([&] {
            ++completes;
        });
        seconds(1.5f);
        EXPECT_NEAR(d.value, c.atOneAndAHalf, 1e-4f) << static_cast<int>(c.type) << " x" << c.loops;
        // Runs one second beyond the end: two loops give 1.5 s more, 3 s in all. Extra steps or a
        // second completion would show up in the counts.
        seconds(c.loops - 1.5f + 1.0f);  // well past the end
        EXPECT_NEAR(d.value, c.atEnd, 1e-4f) << static_cast<int>(c.type) << " x" << c.loops;
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, InfiniteYoyoKeepsGoingUntilKilled) {
    Dial d;
    int steps = 0;
    TweenHandle h = d.to(1.0f, 1.0f).setLoops(-1, LoopType::Yoyo).onStepComplete([&] { ++steps; });
    seconds(10.25f);
    // Ten loops are done and the eleventh runs forward again, a quarter of the way in.
    EXPECT_NEAR(d.value, 0.25f, 1e-3f);
    EXPECT_EQ(steps, 10);
    EXPECT_TRUE(Tween::isTweening(d.object));
    h.complete();  // no end to jump to
    EXPECT_TRUE(h.active());
    // Asking for completion still removes an endless tween, and the result counts it.
    EXPECT_EQ(Tween::kill(d.object, true), 1);
    EXPECT_FALSE(Tween::isTweening(d.object));
    EXPECT_FALSE(h.active());
}

TEST_F(TweenTest, KillByTargetWithAndWithoutComplete) {
    SceneObject* a = SceneObject::create("a");
    SceneObject* b = SceneObject::create("b");
    Tween::moveLocalX(a->transform(), 10.0f, 1.0f).setEase(Ease::Linear).onComplete(record("a.move"));
    Tween::scale(a->transform(), 3.0f, 1.0f).onComplete(record("a.scale")).onKill(record("a.scale.kill"));
    Tween::moveLocalX(b->transform(), 10.0f, 1.0f).setEase(Ease::Linear).onComplete(record("b.move"));
    seconds(0.5f);
    EXPECT_TRUE(Tween::isTweening(a->transform()));
    // Tweens started on a transform are found through the transform and through its object alike.
    // A kill without completion runs onKill but not onComplete.
    EXPECT_EQ(Tween::kill(a->transform()), 2);
    EXPECT_FALSE(Tween::isTweening(a));
    EXPECT_NEAR(a->transform().localPosition().x, 5.0f, 1e-3f);  // stays where it was
    EXPECT_EQ(log, (std::vector<std::string>{"a.scale.kill"}));
    EXPECT_EQ(Tween::kill(b, true), 1);
    EXPECT_FLOAT_EQ(b->transform().localPosition().x, 10.0f);  // jumped to the end
    EXPECT_EQ(log, (std::vector<std::string>{"a.scale.kill", "b.move"}));
    seconds(1.0f);
    EXPECT_NEAR(a->transform().localPosition().x, 5.0f, 1e-3f);
    EXPECT_EQ(Tween::kill(a), 0);
    EXPECT_EQ(engine.system<TweenSystem>().activeCount(), 0u);
}

TEST_F(TweenTest, TweenDiesWithItsOwner) {
    Dial d;
    TweenHandle h =
        d.to(1.0f, 1.0f).onUpdate(record("update")).onComplete(record("complete")).onKill(record("kill"));
    // A Ref turns false once the object is destroyed, whereas d.object would be left dangling.
    Ref<SceneObject> dial(d.object);
    frames(1);
    d.object->destroy();
    frames(1);  // destroyed at the end of this frame
    ASSERT_FALSE(dial);
    // Taken after the destroying frame, so only writes made after the owner's death would make a
    // difference.
    int writes = d.writes;
    log.clear();
    seconds(2);
    EXPECT_EQ(d.writes, writes);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(h.active());
    h.kill(true);  // harmless on a dead tween
    // The setters still chain on a dead handle, but they neither revive the tween nor store the
    // callback.
    h.setLoops(3).onComplete(record("late")).restart();
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, OwnerDestroyedByItsOwnCallbackStopsTheRest) {
    Dial d;
    int updates = 0;
    d.to(1.0f, 0.1f)
        .onUpdate([&] {
            // The owner vanishes in the middle of its own tween's update. The tween would last 6
            // frames, yet nothing may run after the second, not even onComplete.
            if (++updates == 2) d.object->destroyImmediate();
        })
        .onComplete(record("complete"));
    seconds(1);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, HandleOutlivesTheEngine) {
    TweenHandle h;
    {
        Engine inner;
        SceneObject* o = SceneObject::create("o");
        // Ten seconds is far longer than the single frame stepped, so the tween is still running
        // when its engine is destroyed.
        h = Tween::moveLocalX(o->transform(), 1.0f, 10.0f);
        inner.step(1 / 60.0f);
        EXPECT_TRUE(h.active());
    }
    EXPECT_FALSE(h.active());
    h.kill(true);
    h.pause();
    EXPECT_EQ(h.elapsed(), 0.0f);
}

TEST_F(TweenTest, RotateBeyond360PassesThroughFullTurns) {
    SceneObject* o = SceneObject::create("card");
    std::vector<float> ys;
    Tween::rotateLocal(o->transform(), {0, 720, 0}, 1.0f, RotateMode::FastBeyond360)
        .setEase(Ease::Linear)
        .onUpdate([&] { ys.push_back(o->transform().localEulerAngles().y); });
    frames(5);  // 12 degrees a frame
    EXPECT_NEAR(o->transform().localEulerAngles().y, 60.0f, 1e-2f);
    frames(25);  // 0.5 s: one full turn done
    // Compares rotations rather than Euler angles, because a full turn may read as 0 or as 360.
    EXPECT_LT(Quaternion::angle(o->transform().localRotation(), Quaternion::identity()), 0.05f);
    frames(5);
    EXPECT_NEAR(o->transform().localEulerAngles().y, 60.0f, 1e-2f);
    frames(25);
    ASSERT_EQ(ys.size(), 60u);
    // The first sample already holds the first 12 degrees. The 59 wrapped differences after it add
    // 708, which makes 720; deltaAngle turns the step from 348 to 0 into +12.
    float turned = ys[0];
    for (size_t i = 1; i < ys.size(); ++i) turned += mathf::deltaAngle(ys[i - 1], ys[i]);
    EXPECT_NEAR(turned, 720.0f, 0.1f);

    // The fast mode goes the short way: 0 -> 270 turns -90.
    SceneObject* q = SceneObject::create("q");
    Tween::rotate(q->transform(), {0, 270, 0}, 1.0f).setEase(Ease::Linear);
    // ... and 0 -> 720 does not turn at all.
    SceneObject* r = SceneObject::create("r");
    Tween::rotate(r->transform(), {0, 720, 0}, 1.0f).setEase(Ease::Linear);
    frames(30);
    // Half of the -90 turn is -45, which reads as 315.
    EXPECT_NEAR(q->transform().eulerAngles().y, 315.0f, 1e-2f);
    EXPECT_LT(Quaternion::angle(r->transform().rotation(), Quaternion::identity()), 0.05f);
}

TEST_F(TweenTest, JumpHopsAndLands) {
    SceneObject* o = SceneObject::create("o");
    Tween::jumpLocal(o->transform(), {1, 1, 1}, 10.0f, 1, 1.0f).setEase(Ease::Linear);
    seconds(0.5f);
    // The straight path gives 0.5 at half time, and the single hop adds its full height of 10
    // there.
    EXPECT_NEAR(o->transform().localPosition().y, 0.5f + 10.0f, 1e-3f);
    EXPECT_NEAR(o->transform().localPosition().x, 0.5f, 1e-3f);
    seconds(0.5f);
    EXPECT_EQ(o->transform().localPosition(), Vector3(1, 1, 1));
}

TEST_F(TweenTest, ColourAlphaAndAnimationCurveEase) {
    SceneObject* o = SceneObject::create("img");
    Color c{1, 0, 0, 1};
    Tween::alpha(
        o, [&] { return c; }, [&](Color v) { c = v; }, 0.0f, 1.0f)
        .setEase(Ease::Linear);
    Vector2 v{0, 0};
    // A curve that is already at 1 half-way through.
    AnimationCurve fast{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}};
    // The curve replaces the named ease: at half time it gives 1, so v has already reached its
    // target.
    Tween::to(
        o, [&] { return v; }, [&](Vector2 x) { v = x; }, Vector2{4, 8}, 1.0f)
        .setEase(fast);
    seconds(0.5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_NEAR(v.x, 4.0f, 1e-4f);
    Color full{0, 0, 0, 0};
    Tween::to(
        o, [&] { return full; }, [&](Color x) { full = x; }, Color{1, 0.5f, 0, 1}, 1.0f)
        .setEase(Ease::Linear);
    seconds(0.5f);
    // All four channels are blended, unlike alpha() above, which leaves red alone.
    EXPECT_NEAR(full.g, 0.25f, 1e-4f);
    EXPECT_NEAR(full.a, 0.5f, 1e-4f);
}

TEST_F(TweenTest, DelayedCallPauseAndAutoKill) {
    SceneObject* o = SceneObject::create("o");
    Tween::delayedCall(o, 1.0f, record("game"));
    // A null owner is accepted, and setUpdate(true) makes this call count real time, so it fires
    // while the time scale is 0.
    Tween::delayedCall(nullptr, 1.0f, record("real")).setUpdate(true);
    Time::setTimeScale(0);
    seconds(1.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));
    Time::setTimeScale(1);
    seconds(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "game"}));

    Dial d;
    // Without auto-kill the finished tween stays, which is what lets restart() work further down.
    TweenHandle h = d.to(1.0f, 1.0f).setAutoKill(false);
    seconds(0.5f);
    h.pause();
    seconds(1.0f);
    EXPECT_NEAR(d.value, 0.5f, 1e-4f);
    EXPECT_FALSE(h.isPlaying());
    h.play();
    seconds(1.0f);
    EXPECT_TRUE(h.active());  // kept at its end
    EXPECT_TRUE(h.isComplete());
    // A finished tween that is merely kept does not count as tweening, although its handle is
    // still active.
    EXPECT_FALSE(Tween::isTweening(d.object));
    h.restart();
    // restart() writes the start value at once, before the next frame.
    EXPECT_EQ(d.value, 0.0f);
    seconds(0.25f);
    EXPECT_NEAR(d.value, 0.25f, 1e-4f);
}

TEST_F(TweenTest, BadInputIsHarmless) {
    Dial d;
    // Without a getter there is no start value to read, so no tween is made and the handle is dead
    // from the beginning.
    TweenHandle h = Tween::to(
        d.object, nullptr, [](float) {}, 1.0f, 1.0f);
    EXPECT_FALSE(h.active());
    d.to(1.0f, -5.0f);  // no time: done in the first frame
    frames(1);
    EXPECT_EQ(d.value, 1.0f);
    d.to(2.0f, std::nanf("")).setLoops(-1);  // a zero-length endless loop must not hang
    frames(3);
    EXPECT_EQ(d.value, 2.0f);
    // Only the endless tween is left: the timed-out one removed itself and the one without a
    // getter never existed.
    EXPECT_EQ(Tween::killAll(), 1);
}
