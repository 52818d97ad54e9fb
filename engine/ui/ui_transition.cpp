/*
 * Moves an effect factor towards a target of 0 or 1 and scales the object to match. An animated
 * show() or hide() just sets the target; onFrame() then steps the factor and raises the event on
 * arrival. setEffectFactor() sets both at once and raises none.
 */
#include "engine/ui/ui_transition.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace eng {

void UiTransition::onCreate() {
    if (!requested_) effectFactor_ = target_ = startShown ? 1.0f : 0.0f;
    applyScale();
}

void UiTransition::setEffectFactor(float f) {
    if (!std::isfinite(f)) return;
    requested_ = true;
    effectFactor_ = target_ = mathf::clamp01(f);
    applyScale();
}

void UiTransition::show(bool animate) {
    requested_ = true;
    target_ = 1.0f;
    if (!animate || duration <= 0) {
        effectFactor_ = 1.0f;
        applyScale();
        onShown.invoke();
    }
}

void UiTransition::hide(bool animate) {
    requested_ = true;
    target_ = 0.0f;
    if (!animate || duration <= 0) {
        effectFactor_ = 0.0f;
        applyScale();
        onHidden.invoke();
    }
}

void UiTransition::onFrame() {
    if (effectFactor_ == target_) return;
    float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    // With a duration of 2 s, a 0.1 s frame moves the factor by 0.05.
    float step = duration > 0 ? dt / duration : 1.0f;
    effectFactor_ = mathf::moveTowards(effectFactor_, target_, step);
    applyScale();
    if (effectFactor_ == target_) {
        if (target_ >= 1.0f)
            onShown.invoke();
        else
            onHidden.invoke();
    }
}

void UiTransition::applyScale() {
    if (!scaleEffect || !gameObject()) return;
    // The object's own scale is read once, before the first change; reading it again later would
    // shrink the object further each time.
    if (!scaleCaptured_) {
        baseScale_ = transform().localScale();
        scaleCaptured_ = true;
    }
    // A scaleFrom of 0.8 and a factor of 0.5 give k = 0.9.
    float k = scaleFrom + (1.0f - scaleFrom) * effectFactor_;
    transform().setLocalScale(baseScale_ * k);
}

void UiTransition::inspect(Inspector& in) {
    in.property(
        "effectFactor", [this] { return effectFactor_; }, [this](float f) { setEffectFactor(f); });
    in("duration", duration);
    in.readOnly("shown", isShown());
}

}  // namespace eng
