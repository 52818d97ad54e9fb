/*
 * Moves the rectangle once, at start, to the x that adjustCanvas computes from its design x;
 * without an adjustCanvas it stays put.
 */
#include "game/presentation/to_left.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "game/presentation/adjust_canvas.h"

namespace game {

void toLeft::onStart() {
    adjustCanvas* a = adjustCanvas::required("toLeft", *this);
    if (!a) return;
    eng::RectTransform* rt = eng::RectTransform::of(gameObject());
    eng::Vector2 p = rt->anchoredPosition();
    rt->setAnchoredPosition({a->toLeft(p.x), p.y});
}

}  // namespace game
