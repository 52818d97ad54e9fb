/*
 * Limits the grey factor to 0 through 1 and computes the matching blend: pure red at 0.5 becomes
 * (0.6495, 0.1495, 0.1495), with alpha unchanged.
 */
#include "engine/ui/ui_effect.h"

#include <cmath>

namespace eng {

void UiEffect::setEffectFactor(float f) {
    if (std::isfinite(f)) effectFactor_ = mathf::clamp01(f);
}

Color UiEffect::apply(const Color& c, float factor) {
    float f = mathf::clamp01(factor);
    float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {c.r + (l - c.r) * f, c.g + (l - c.g) * f, c.b + (l - c.b) * f, c.a};
}

void UiEffect::inspect(Inspector& in) {
    in.property(
        "effectFactor", [this] { return effectFactor_; }, [this](float f) { setEffectFactor(f); });
}

}  // namespace eng
