/*
 * Works out pixels per canvas unit and keeps the last answer, so the logarithms are redone only
 * when a setting or the screen size differs.
 */
#include "engine/ui/canvas_scaler.h"

#include <cstring>

#include <algorithm>
#include <cmath>

namespace eng {

float CanvasScaler::scaleFactorFor(Vector2 screen) const {
    // Every root canvas asks each frame, mostly for the same screen.
    const Asked now{static_cast<int>(uiScaleMode), referenceResolution.x, referenceResolution.y,
                    matchWidthOrHeight, scaleFactor, screen.x, screen.y, expand ? 1 : 0};
    // memcmp also compares padding bytes, whose content is unspecified; equal sizes prove there
    // are none.
    static_assert(sizeof(Asked) == 8 * sizeof(float));
    if (std::memcmp(&now, &asked_, sizeof now) == 0) return answer_;
    asked_ = now;
    answer_ = compute(screen);
    return answer_;
}

float CanvasScaler::compute(Vector2 screen) const {
    float f = 1.0f;
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        f = scaleFactor;
    } else if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
        float lw = std::log2(screen.x / referenceResolution.x);
        float lh = std::log2(screen.y / referenceResolution.y);
        if (expand) {
            f = std::exp2(std::min(lw, lh));
        } else {
            float m = mathf::clamp01(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 1.0f);
            // For a 2560 x 720 screen and a 1280 x 720 reference, lw is 1 and lh is 0: a match of
            // 0.5 gives about 1.41, while expand gives 1.
            f = std::exp2(lw + (lh - lw) * m);
        }
    }
    // Callers divide by this, so zero, negative and non-finite factors become 1.
    return std::isfinite(f) && f > 1e-4f ? f : 1.0f;
}

void CanvasScaler::inspect(Inspector& in) {
    in("referenceResolution", referenceResolution);
    in("matchWidthOrHeight", matchWidthOrHeight);
    in("expand", expand);
    in("scaleFactor", scaleFactor);
}

}  // namespace eng
