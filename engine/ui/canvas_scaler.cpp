#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

namespace eng {

float CanvasScaler::scaleFactorFor(Vector2 screen) const {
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
            f = std::exp2(lw + (lh - lw) * m);
        }
    }
    return std::isfinite(f) && f > 1e-4f ? f : 1.0f;
}

void CanvasScaler::inspect(Inspector& in) {
    in("referenceResolution", referenceResolution);
    in("matchWidthOrHeight", matchWidthOrHeight);
    in("expand", expand);
    in("scaleFactor", scaleFactor);
}

}  // namespace eng
