#pragma once
// Shows or hides its object's subtree over `duration` seconds: the subtree's
// alpha follows effectFactor (0 hidden, 1 shown) and, with scaleEffect, its scale
// grows from scaleFrom to the object's own scale. While hidden (factor 0) the
// subtree lets the pointer through. show() and hide() animate; the object stays
// active either way (hiding the object is the caller's business).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_event.h"

namespace eng {

class UiTransition : public Component {
    VS_COMPONENT(UiTransition)

  public:
    float duration = 1.0f;
    bool ignoreTimeScale = false;
    bool scaleEffect = false;
    float scaleFrom = 0.8f;
    // The factor the transition starts at when its object first wakes.
    bool startShown = false;

    void show(bool animate = true);
    void hide(bool animate = true);
    bool isShown() const { return target_ >= 1.0f; }
    bool isPlaying() const { return effectFactor_ != target_; }

    float effectFactor() const { return effectFactor_; }
    void setEffectFactor(float f);

    // Raised when a show or hide finishes.
    UiEvent<> onShown;
    UiEvent<> onHidden;

    void onCreate() override;
    void onFrame() override;
    void inspect(Inspector& in) override;

  private:
    void applyScale();

    float effectFactor_ = 0.0f;
    float target_ = 0.0f;
    bool requested_ = false;  // show or hide was asked for before the object woke
    Vector3 baseScale_{1, 1, 1};
    bool scaleCaptured_ = false;
};

}  // namespace eng
