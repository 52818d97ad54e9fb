/*
 * Moves or shrinks a rectangle by the screen's insets when it is enabled, and again on late frames
 * where an input changed. apply() finds the rectangle and canvas, compares a snapshot of the
 * inputs with the last one, and calls place() only when they differ. place() works from a base
 * captured once, so repeated placements do not add up.
 */
#include "engine/ui/safe_area.h"

#include "engine/core/scene_object.h"
#include "engine/gfx/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace eng {

void SafeArea::onEnable() {
    // Dropping the snapshot forces new lookups and a placement, while the captured base stays from
    // the first time.
    seen_.reset();
    apply();
}

void SafeArea::onLateFrame() {
    apply();
}

SafeArea::Inputs SafeArea::inputs(float scale) const {
    const ScreenInsets in = Screen::safeInsets();
    return {RectTransform::changeStamp(), SceneObject::structureStamp(), Screen::size(), scale,
            {in.left, in.right, in.top, in.bottom}, transform().localPosition()};
}

void SafeArea::apply() {
    // The canvas and the rectangle stay while the hierarchy does.
    if (!seen_ || seen_->structure != SceneObject::structureStamp()) {
        rect_ = RectTransform::of(gameObject());
        canvas_ = gameObject()->getComponentInParent<Canvas>();
    }
    RectTransform* rt = rect_.get();
    Canvas* canvas = canvas_.get();
    if (!rt) return;
    const float scale = canvas ? canvas->rootCanvas()->scaleFactor() : 1.0f;
    // Nothing the placement depends on moved since the last one (what it set included).
    if (seen_ && *seen_ == inputs(scale)) return;
    place(*rt, scale);
    // Taken after place(), because its own writes can raise the change stamp and would otherwise
    // trigger another placement.
    seen_ = inputs(scale);
}

void SafeArea::place(RectTransform& rt, float scale) {
    const ScreenInsets in = Screen::safeInsets();
    const float left = in.left / scale, right = in.right / scale, top = in.top / scale, bottom = in.bottom / scale;
    const Vector2 a0 = rt.anchorMin(), a1 = rt.anchorMax();
    if (!based_) {
        based_ = true;
        baseMin_ = rt.offsetMin();
        baseMax_ = rt.offsetMax();
        basePosition_ = rt.anchoredPosition();
    }
    if (a0 != a1) {
        // With a left inset of 90 pixels, a scale of 1.5 and a base of 10, the left offset becomes
        // 10 + 60 = 70.
        const Vector2 min = baseMin_ + Vector2{a0.x == 0 ? left : 0, a0.y == 0 ? bottom : 0};
        const Vector2 max = baseMax_ - Vector2{a1.x == 1 ? right : 0, a1.y == 1 ? top : 0};
        if (rt.offsetMin() != min) rt.setOffsetMin(min);
        if (rt.offsetMax() != max) rt.setOffsetMax(max);
        return;
    }
    const Vector2 shift{(a0.x == 0 ? left : 0) - (a0.x == 1 ? right : 0),
                        (a0.y == 0 ? bottom : 0) - (a0.y == 1 ? top : 0)};
    const Vector2 p = basePosition_ + shift;
    if (rt.anchoredPosition() != p) rt.setAnchoredPosition(p);
}

}  // namespace eng
