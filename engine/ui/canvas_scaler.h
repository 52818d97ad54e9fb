#pragma once
// Scales a root canvas with the screen: with ScaleWithScreenSize the canvas
// keeps the reference resolution's units, matched by width (0), height (1) or a
// blend between them (logarithmic, so 0.5 treats a doubled width like a halved
// height). With `expand` the canvas is at least the reference size both ways
// (height-matched on screens wider than the reference, width-matched on
// narrower ones), so a layout anchored to the edges never runs into itself.
// The game's canvases use 1280 x 720 with expand (the default).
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
    bool expand = true;  // overrides matchWidthOrHeight: the smaller of the two factors
    float scaleFactor = 1.0f;  // ConstantPixelSize only

    // The factor for a screen of that size (pixels per canvas unit), always > 0.
    float scaleFactorFor(Vector2 screen) const;

    void inspect(Inspector& in) override;

  private:
    float compute(Vector2 screen) const;
    // The last answer and everything it was made from (compared bit for bit).
    struct Asked {
        int mode;
        float referenceX, referenceY, match, constant, screenX, screenY;
        int expand;
    };
    mutable Asked asked_{-1, 0, 0, 0, 0, 0, 0, 0};
    mutable float answer_ = 1.0f;
};

}  // namespace eng
