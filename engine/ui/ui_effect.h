#pragma once
// A visual effect on the graphics of its object: effectFactor 0 draws them as
// they are, 1 fully grey (luminance), values between blend. The draw list
// carries the factor per command; the renderer mixes the shaded colour toward
// its luminance by it.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class UiEffect : public Component {
    VS_COMPONENT(UiEffect)

  public:
    float effectFactor() const { return effectFactor_; }
    // Clamped to [0, 1]; not a number keeps the old value.
    void setEffectFactor(float f);

    // The colour as drawn with the effect (what the renderer does per pixel).
    static Color apply(const Color& c, float factor);

    void inspect(Inspector& in) override;

  private:
    float effectFactor_ = 0.0f;
};

}  // namespace eng
