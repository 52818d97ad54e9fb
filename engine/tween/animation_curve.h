#pragma once
// A key-framed curve: keys with time, value and in/out tangents (slopes),
// evaluated with cubic Hermite interpolation between neighbouring keys. Used
// as a custom tween ease and directly by game code.
#include <initializer_list>
#include <vector>

namespace eng {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key; infinite gives a step
    Keyframe() = default;
    Keyframe(float t, float v, float in = 0, float out = 0)
        : time(t), value(v), inTangent(in), outTangent(out) {}
};

// What the curve does before its first key and after its last one.
enum class CurveWrap { Clamp, Loop, PingPong };

class AnimationCurve {
  public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    // An S-curve from (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve constant(float t0, float t1, float value);

    // Value at `time`; 0 for a curve without keys, the key's value for one key.
    float evaluate(float time) const;

    // Inserts a key in time order (a key at an existing time replaces it); returns its index.
    int addKey(const Keyframe& k);
    void removeKey(int index);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    // Time of the first and last key (0 without keys).
    float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    CurveWrap preWrap = CurveWrap::Clamp;
    CurveWrap postWrap = CurveWrap::Clamp;

  private:
    void sortKeys();
    std::vector<Keyframe> keys_;
};

}  // namespace eng
