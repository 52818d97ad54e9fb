/*
 * Rewrites the rectangle's width once, at start, using the adjustCanvas that required() returns;
 * without one the design size stays as it is.
 */
#include "game/presentation/to_fix_width.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "game/presentation/adjust_canvas.h"

namespace game {

void toFixWidth::onStart() {
    adjustCanvas* a = adjustCanvas::required("toFixWidth", *this);
    if (!a) return;
    eng::RectTransform* rt = eng::RectTransform::of(gameObject());
    eng::Vector2 s = rt->sizeDelta();
    rt->setSizeDelta({a->toFixWidth(s.x), s.y});
}

}  // namespace game
