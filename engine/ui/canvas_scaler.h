#pragma once
// Scales a root canvas with the screen: with ScaleWithScreenSize the canvas
// keeps the reference resolution's units, matched by width (0), height (1) or a
// blend between them (logarithmic, so 0.5 treats a doubled width like a halved
// height). The game's canvases use 1280 x 720 matched by height.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class CanvasScaler : public Component {
    VS_COMPONENT(CanvasScaler)

  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 1.0f;
    float scaleFactor = 1.0f;  // ConstantPixelSize only

    // The factor for a screen of that size (pixels per canvas unit), always > 0.
    float scaleFactorFor(Vector2 screen) const;

    void inspect(Inspector& in) override;
};

}  // namespace eng
