/*
 * Stores keys in time order and interpolates between the two that surround a requested time. The
 * constructors sort, and addKey inserts at the sorted position, because both addKey and evaluate
 * use binary search on keys_. evaluate first brings a time outside the keys back into range
 * according to preWrap or postWrap, then blends the two keys' values and slopes.
 */
#include "engine/tween/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace eng {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) {
    sortKeys();
}
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    sortKeys();
}

void AnimationCurve::sortKeys() {
    // Keys with a non-finite time cannot be placed on the curve.
    std::erase_if(keys_, [](const Keyframe& k) { return !std::isfinite(k.time); });
    // Stable, so keys sharing a time keep the order they were given in; evaluate then jumps from
    // the first to the last of them at that time.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero below; the single key makes the curve v0 everywhere.
    if (t0 == t1) return AnimationCurve{{t0, v0}};
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve{{t0, v0, 0, slope}, {t1, v1, slope, 0}};
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{{t0, v0}};
    return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
    return AnimationCurve{{t0, value, 0, 0}, {t1, value, 0, 0}};
}

int AnimationCurve::addKey(const Keyframe& k) {
    // A NaN time would break the ordering that the binary search relies on.
    if (!std::isfinite(k.time)) return -1;
    auto it = std::lower_bound(keys_.begin(), keys_.end(), k.time,
                               [](const Keyframe& a, float t) { return a.time < t; });
    if (it != keys_.end() && it->time == k.time) {
        *it = k;
    } else {
        // Inserting shifts the index of every later key by one.
        it = keys_.insert(it, k);
    }
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::removeKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

namespace {
// Maps t into [start, end]. With keys from 0 to 2, Loop turns 2.5 into 0.5, while PingPong turns
// it into 1.5.
float wrapTime(float t, float start, float end, CurveWrap mode) {
    float span = end - start;
    if (mode == CurveWrap::Clamp || span <= 0.0f) return std::clamp(t, start, end);
    float u = std::fmod(t - start, span);
    // fmod keeps the sign of its first argument: -0.5 over a span of 2 stays -0.5 and becomes 1.5
    // here.
    if (u < 0) u += span;
    if (mode == CurveWrap::PingPong) {
        // Odd passes run backwards. floor makes the pass just before start number -1, so it is
        // mirrored too; the remainder is then -1, hence the test against 0 and not 1.
        float cycles = std::floor((t - start) / span);
        if (static_cast<long long>(cycles) % 2 != 0) u = span - u;
    }
    return start + u;
}
}  // namespace

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1 || !std::isfinite(time)) return keys_.front().value;
    const float start = keys_.front().time, end = keys_.back().time;
    if (time < start)
        time = wrapTime(time, start, end, preWrap);
    else if (time > end)
        time = wrapTime(time, start, end, postWrap);
    // The segment [k0, k1] holding `time`.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    if (it == keys_.begin()) return keys_.front().value;
    // Reached when time equals the last key's time, as it does after clamping past the end.
    if (it == keys_.end()) return keys_.back().value;
    const Keyframe& k0 = *(it - 1);
    const Keyframe& k1 = *it;
    float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;  // stepped
    float u = (time - k0.time) / dt;
    float u2 = u * u, u3 = u2 * u;
    // Hermite weights: h00 and h01 blend the values and add up to 1, h10 and h11 blend the slopes.
    float h00 = 2 * u3 - 3 * u2 + 1;
    float h10 = u3 - 2 * u2 + u;
    float h01 = -2 * u3 + 3 * u2;
    float h11 = u3 - u2;
    // Slopes are per unit of time but u runs from 0 to 1, so they are scaled by dt. For linear(0,
    // 0, 2, 10) at time 1 the slope is 5 and the terms are 0 + 1.25 + 5 - 1.25 = 5.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace eng
