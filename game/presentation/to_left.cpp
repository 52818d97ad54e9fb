#include "game/presentation/to_left.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "game/presentation/adjust_canvas.h"

namespace game {

void toLeft::onStart() {
    adjustCanvas* a = adjustCanvas::m_this.get();
    if (!a) {
        eng::log::warning("toLeft: no adjustCanvas; ", gameObject()->name(), " keeps its place");
        return;
    }
    eng::RectTransform* rt = eng::RectTransform::of(gameObject());
    eng::Vector2 p = rt->anchoredPosition();
    rt->setAnchoredPosition({a->toLeft(p.x), p.y});
}

}  // namespace game
