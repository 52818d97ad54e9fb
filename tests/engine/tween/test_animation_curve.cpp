/*
 * Checks keyframe curves: interpolation between keys, behaviour outside the key range, and how the
 * key list is kept. Keys are written as time, value, in-tangent, out-tangent.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/tween/animation_curve.h"

using namespace eng;

TEST(AnimationCurve, HermiteBetweenKeys) {
    AnimationCurve line = AnimationCurve::linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(line.evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(line.evaluate(1.5f), 3.0f);

    // Flat tangents give the classic smooth step: 3u^2 - 2u^3.
    AnimationCurve s = AnimationCurve::easeInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(s.evaluate(0.5f), 0.5f);
    // With u = 0.25 this is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(s.evaluate(0.25f), 0.15625f);

    // Tangents scale with the segment length: slope 2 on a 0.5 s segment from 0 to 1 is a straight line.
    AnimationCurve k{{0.5f, 0, 0, 2}, {1.0f, 1, 2, 0}};
    EXPECT_FLOAT_EQ(k.evaluate(0.75f), 0.5f);

    // An overshooting hop: up fast, settle back.
    AnimationCurve hop{{0, 0, 0, 5}, {1, 1, 0, 0}};
    // The steep start outweighs the flat end: at 0.6 the curve is at about 1.13.
    EXPECT_GT(hop.evaluate(0.6f), 1.0f);
}

TEST(AnimationCurve, EdgesWrapAndSteps) {
    EXPECT_EQ(AnimationCurve().evaluate(0.3f), 0.0f);
    // A single key makes the curve constant at any time.
    EXPECT_EQ((AnimationCurve{{1, 7}}).evaluate(-5.0f), 7.0f);

    AnimationCurve c = AnimationCurve::linear(0, 0, 1, 1);
    EXPECT_EQ(c.evaluate(-1.0f), 0.0f);
    EXPECT_EQ(c.evaluate(3.0f), 1.0f);
    // NaN gives the value of the first key here instead of spreading into the result.
    EXPECT_EQ(c.evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    c.postWrap = CurveWrap::Loop;
    EXPECT_NEAR(c.evaluate(1.25f), 0.25f, 1e-6f);
    c.postWrap = CurveWrap::PingPong;
    // Past the end the curve runs backward, so 1.25 reads as 0.75; at 2.25 it runs forward again.
    EXPECT_NEAR(c.evaluate(1.25f), 0.75f, 1e-6f);
    EXPECT_NEAR(c.evaluate(2.25f), 0.25f, 1e-6f);

    const float inf = std::numeric_limits<float>::infinity();
    // An infinite tangent turns the segment into a step that holds the left value until the next
    // key is reached.
    AnimationCurve step{{0, 2, 0, inf}, {1, 5, inf, 0}};
    EXPECT_EQ(step.evaluate(0.99f), 2.0f);
    EXPECT_EQ(step.evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, KeysStayInTimeOrder) {
    AnimationCurve c{{1, 10}, {0, 0}};
    ASSERT_EQ(c.length(), 2);
    EXPECT_EQ(c.keys()[0].time, 0.0f);
    // addKey returns the index where the key ended up, or -1 when the time is NaN and cannot be
    // ordered.
    EXPECT_EQ(c.addKey({0.5f, 3}), 1);
    EXPECT_EQ(c.addKey({0.5f, 4}), 1);  // same time: replaced
    EXPECT_EQ(c.length(), 3);
    EXPECT_EQ(c.evaluate(0.5f), 4.0f);
    EXPECT_EQ(c.addKey({std::numeric_limits<float>::quiet_NaN(), 1}), -1);
    c.removeKey(1);
    // An index outside the list is ignored.
    c.removeKey(9);
    EXPECT_EQ(c.length(), 2);
    EXPECT_EQ(c.endTime(), 1.0f);
}
