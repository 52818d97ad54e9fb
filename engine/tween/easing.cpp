/*
 * Computes easing curves and looks them up by enum value or by name. The curve functions are
 * stateless and do not clamp their argument; evaluate does that before calling one through kTable.
 * The table is indexed directly by the Ease value, which a compile-time check on its row order
 * makes possible. The in-out curves join two half-size pieces that meet at 0.5.
 */
#include "engine/tween/easing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng::easing {
namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticPeriodInOut = 0.45f;  // 0.3 x 1.5, as in the classic equations
}  // namespace

float linear(float t) {
    return t;
}

float inSine(float t) {
    return 1.0f - std::cos(t * kHalfPi);
}
float outSine(float t) {
    return std::sin(t * kHalfPi);
}
float inOutSine(float t) {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

float inQuad(float t) {
    return t * t;
}
// Expands to 1 - (1 - t)², the mirror of inQuad; t = 0.5 gives 0.75.
float outQuad(float t) {
    return -t * (t - 2.0f);
}
float inOutQuad(float t) {
    return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
}

float inCubic(float t) {
    return t * t * t;
}
float outCubic(float t) {
    float u = t - 1.0f;
    return u * u * u + 1.0f;
}
float inOutCubic(float t) {
    if (t < 0.5f) return 4.0f * t * t * t;
    // Runs from -1 to 0 over the second half, so the result starts at 0.5 and ends at 1.
    float u = 2.0f * t - 2.0f;
    return 0.5f * u * u * u + 1.0f;
}

float inQuart(float t) {
    return t * t * t * t;
}
float outQuart(float t) {
    float u = t - 1.0f;
    // An even power of the negative u is positive, so it is subtracted; the odd powers in outCubic
    // and outQuint are added.
    return 1.0f - u * u * u * u;
}
float inOutQuart(float t) {
    if (t < 0.5f) return 8.0f * t * t * t * t;
    float u = t - 1.0f;
    return 1.0f - 8.0f * u * u * u * u;
}

float inQuint(float t) {
    return t * t * t * t * t;
}
float outQuint(float t) {
    float u = t - 1.0f;
    return 1.0f + u * u * u * u * u;
}
float inOutQuint(float t) {
    if (t < 0.5f) return 16.0f * t * t * t * t * t;
    float u = t - 1.0f;
    return 1.0f + 16.0f * u * u * u * u * u;
}

// The exponential curves are pinned to exactly 0 and 1 at the ends.
float inExpo(float t) {
    // At t = 0 the power alone would give 2^-10, about 0.001, instead of 0.
    return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
}
float outExpo(float t) {
    return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
}
float inOutExpo(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // The exponent climbs from -10 to 0 at t = 0.5, where both halves give 0.5.
    if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
    return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
}

float inCirc(float t) {
    // max keeps the root's argument from going negative when t lies outside [-1, 1], which would
    // give NaN.
    return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
}
float outCirc(float t) {
    float u = t - 1.0f;
    return std::sqrt(std::max(0.0f, 1.0f - u * u));
}
float inOutCirc(float t) {
    if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t)));
    float u = 2.0f * t - 2.0f;
    return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - u * u)) + 1.0f);
}

float inBack(float t) {
    const float s = kBackOvershoot;
    // The factor in brackets is negative until t = s / (s + 1), about 0.63, which makes the dip;
    // it is deepest, about -0.1, near t = 0.42.
    return t * t * ((s + 1.0f) * t - s);
}
float outBack(float t) {
    const float s = kBackOvershoot;
    float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}
float inOutBack(float t) {
    // Each half is scaled to half height, which would also halve the overshoot. The larger s makes
    // up for it, keeping the dip and the rise near 10 %.
    const float s = kBackOvershoot * 1.525f;
    float u = 2.0f * t;
    if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
    u -= 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

float inElastic(float t) {
    // The formula leaves a small residue at t = 0, about -0.0005, so the ends are returned
    // exactly.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // A quarter period of phase shift puts the sine at -1 when u = 0, so the negated product
    // reaches exactly the end value there.
    const float p = kElasticPeriod, s = p / 4.0f;
    float u = t - 1.0f;
    return -(std::pow(2.0f, 10.0f * u) * std::sin((u - s) * 2.0f * kPi / p));
}
float outElastic(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float p = kElasticPeriod, s = p / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * kPi / p) + 1.0f;
}
float inOutElastic(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float p = kElasticPeriodInOut, s = p / 4.0f;
    // Centres the wave on t = 0.5: its amplitude grows while u is negative and decays afterwards,
    // and both branches give 0.5 at u = 0.
    float u = 2.0f * t - 1.0f;
    if (u < 0.0f) return -0.5f * (std::pow(2.0f, 10.0f * u) * std::sin((u - s) * 2.0f * kPi / p));
    return std::pow(2.0f, -10.0f * u) * std::sin((u - s) * 2.0f * kPi / p) * 0.5f + 1.0f;
}

// Four parabolic arcs that touch 1 where they meet. n is d squared, so the first arc reaches 1 at
// t = 1 / d.
float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        // Moves the arc's lowest point to t = 0. This arc spans 0.5 / d on either side, so it
        // rises 0.25 above its floor of 0.75; the next two halve that width, giving floors of 1 -
        // 1/16 and 1 - 1/64.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float inBounce(float t) {
    // outBounce turned around in both time and value, so the small bounces come first.
    return 1.0f - outBounce(1.0f - t);
}
float inOutBounce(float t) {
    if (t < 0.5f) return 0.5f * inBounce(2.0f * t);
    return 0.5f * outBounce(2.0f * t - 1.0f) + 0.5f;
}

namespace {
struct Entry {
    Ease ease;
    const char* name;
    float (*fn)(float);
};
// Row i must hold the Ease whose value is i. A new enumerator needs a row at the same position and
// a larger array size.
constexpr std::array<Entry, 31> kTable{{
    {Ease::Linear, "Linear", linear},
    {Ease::InSine, "InSine", inSine},
    {Ease::OutSine, "OutSine", outSine},
    {Ease::InOutSine, "InOutSine", inOutSine},
    {Ease::InQuad, "InQuad", inQuad},
    {Ease::OutQuad, "OutQuad", outQuad},
    {Ease::InOutQuad, "InOutQuad", inOutQuad},
    {Ease::InCubic, "InCubic", inCubic},
    {Ease::OutCubic, "OutCubic", outCubic},
    {Ease::InOutCubic, "InOutCubic", inOutCubic},
    {Ease::InQuart, "InQuart", inQuart},
    {Ease::OutQuart, "OutQuart", outQuart},
    {Ease::InOutQuart, "InOutQuart", inOutQuart},
    {Ease::InQuint, "InQuint", inQuint},
    {Ease::OutQuint, "OutQuint", outQuint},
    {Ease::InOutQuint, "InOutQuint", inOutQuint},
    {Ease::InExpo, "InExpo", inExpo},
    {Ease::OutExpo, "OutExpo", outExpo},
    {Ease::InOutExpo, "InOutExpo", inOutExpo},
    {Ease::InCirc, "InCirc", inCirc},
    {Ease::OutCirc, "OutCirc", outCirc},
    {Ease::InOutCirc, "InOutCirc", inOutCirc},
    {Ease::InBack, "InBack", inBack},
    {Ease::OutBack, "OutBack", outBack},
    {Ease::InOutBack, "InOutBack", inOutBack},
    {Ease::InElastic, "InElastic", inElastic},
    {Ease::OutElastic, "OutElastic", outElastic},
    {Ease::InOutElastic, "InOutElastic", inOutElastic},
    {Ease::InBounce, "InBounce", inBounce},
    {Ease::OutBounce, "OutBounce", outBounce},
    {Ease::InOutBounce, "InOutBounce", inOutBounce},
}};

// Runs at compile time, so a misplaced row, or one left empty after enlarging the array, stops the
// build.
constexpr bool tableMatchesEnum() {
    for (size_t i = 0; i < kTable.size(); ++i)
        if (static_cast<size_t>(kTable[i].ease) != i) return false;
    return true;
}
static_assert(tableMatchesEnum(), "easing table out of order");

const Entry& entry(Ease e) {
    auto i = static_cast<size_t>(e);
    // Values outside the table fall back to Linear; a negative one becomes a huge size_t and is
    // caught by the same test.
    return i < kTable.size() ? kTable[i] : kTable[0];
}
}  // namespace

float evaluate(Ease ease, float t) {
    // Written as a negated comparison because every comparison with NaN is false; zero and
    // negative times take this path as well.
    if (!(t > 0.0f)) return entry(ease).fn(0.0f);  // NaN reads as the start
    if (t > 1.0f) t = 1.0f;
    return entry(ease).fn(t);
}

bool fromName(std::string_view n, Ease& out) {
    // The match is exact and case-sensitive, over the same strings that name() returns, so a name
    // obtained there converts back.
    for (const Entry& e : kTable)
        if (n == e.name) {
            out = e.ease;
            return true;
        }
    return false;
}

const char* name(Ease ease) {
    return entry(ease).name;
}

}  // namespace eng::easing
