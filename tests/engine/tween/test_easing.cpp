/*
 * Checks the easing functions, called mostly by enum value through easing::evaluate. Known points
 * pin down each family's formula, while the sweeps over all listed curves check what they share:
 * start at 0, end at 1, and clamped input. The name lookup is tested in both directions, since
 * curves can also be chosen by text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/easing.h"

using namespace eng;

namespace {
// The list the sweeps below run over; a curve that is not entered here is not covered by them.
constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,   Ease::OutQuad,
    Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,  Ease::OutQuart,
    Ease::InOutQuart,  Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,   Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce,
};
}  // namespace

TEST(Easing, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Most values follow by hand. InOutQuad at 0.75 is 1 - 2 * 0.25^2 = 0.875, InExpo at 0.5 is
    // 2^-5 = 0.03125, and OutBounce at 0.2 is still on its first parabola, 7.5625 * 0.04 = 0.3025.
    // An In curve mirrors its Out curve: InBounce at 0.5 is 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.75f, 0.984375f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, 0.5f - 0.5f * std::sqrt(0.5f)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.25f, 0.5f * (1.0f - std::sqrt(0.75f))},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::InOutElastic, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::OutBounce, 0.2f, 0.3025f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(easing::evaluate(c.ease, c.t), c.expected, 1e-5f)
            << easing::name(c.ease) << " at " << c.t;
}

TEST(Easing, EveryCurveRunsFromZeroToOneAndClampsItsInput) {
    for (Ease e : kAll) {
        EXPECT_NEAR(easing::evaluate(e, 0.0f), 0.0f, 1e-6f) << easing::name(e);
        EXPECT_NEAR(easing::evaluate(e, 1.0f), 1.0f, 1e-6f) << easing::name(e);
        // Exact equality is right here: clamped input has to take the same path as the end point
        // itself, so not even rounding may differ.
        EXPECT_EQ(easing::evaluate(e, -3.0f), easing::evaluate(e, 0.0f)) << easing::name(e);
        EXPECT_EQ(easing::evaluate(e, 7.0f), easing::evaluate(e, 1.0f)) << easing::name(e);
        // NaN counts as the start of the curve, so a bad time cannot reach an animated value.
        EXPECT_EQ(easing::evaluate(e, std::nanf("")), easing::evaluate(e, 0.0f)) << easing::name(e);
    }
}

TEST(Easing, BackOvershootsAndInOutCurvesAreSymmetric) {
    // The starting values lie on the wrong side of both limits, so the test passes only if the
    // curves really overshoot.
    float minIn = 1, maxOut = 0;
    // Samples in steps of 0.01, fine enough to land near the peak without solving for it.
    for (int i = 0; i <= 100; ++i) {
        float t = i / 100.0f;
        minIn = std::min(minIn, easing::inBack(t));
        maxOut = std::max(maxOut, easing::outBack(t));
    }
    EXPECT_LT(minIn, -0.09f);  // about 10 % below the start
    EXPECT_GT(maxOut, 1.09f);
    // Symmetric about the midpoint means f(t) + f(1 - t) = 1: for InOutQuad at 0.3 that is 0.18 +
    // 0.82. A mismatch would show that the two halves do not fit together.
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                   Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutBounce})
        for (float t : {0.1f, 0.3f, 0.45f})
            EXPECT_NEAR(easing::evaluate(e, t) + easing::evaluate(e, 1.0f - t), 1.0f, 1e-5f)
                << easing::name(e);
}

TEST(Easing, NamesRoundTrip) {
    for (Ease e : kAll) {
        // Reset for each curve, so a result left over from the previous one cannot pass.
        Ease back = Ease::Linear;
        ASSERT_TRUE(easing::fromName(easing::name(e), back));
        EXPECT_EQ(back, e);
    }
    // A failed lookup leaves the output alone, so callers can put their default in it beforehand.
    Ease unchanged = Ease::OutBack;
    EXPECT_FALSE(easing::fromName("OutWobble", unchanged));
    EXPECT_EQ(unchanged, Ease::OutBack);
}
