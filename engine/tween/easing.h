#pragma once
// Robert Penner's easing equations as pure functions of the normalised time
// t in [0, 1]. Each returns 0 at t = 0 and 1 at t = 1; Back and Elastic
// overshoot on the way (InBack dips below 0, OutBack rises above 1).
#include <string_view>

namespace eng {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

namespace easing {

// Overshoot of the Back family (10 % beyond the end).
inline constexpr float kBackOvershoot = 1.70158f;

float linear(float t);
float inSine(float t);
float outSine(float t);
float inOutSine(float t);
float inQuad(float t);
float outQuad(float t);
float inOutQuad(float t);
float inCubic(float t);
float outCubic(float t);
float inOutCubic(float t);
float inQuart(float t);
float outQuart(float t);
float inOutQuart(float t);
float inQuint(float t);
float outQuint(float t);
float inOutQuint(float t);
float inExpo(float t);
float outExpo(float t);
float inOutExpo(float t);
float inCirc(float t);
float outCirc(float t);
float inOutCirc(float t);
float inBack(float t);
float outBack(float t);
float inOutBack(float t);
float inElastic(float t);
float outElastic(float t);
float inOutElastic(float t);
float inBounce(float t);
float outBounce(float t);
float inOutBounce(float t);

// The eased value of `t` (clamped to [0, 1] first).
float evaluate(Ease ease, float t);

// "OutQuad" and so on; false for an unknown name (ease left unchanged).
bool fromName(std::string_view name, Ease& out);
const char* name(Ease ease);

}  // namespace easing
}  // namespace eng
