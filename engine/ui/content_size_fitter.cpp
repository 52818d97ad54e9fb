/*
 * Picks a content size from the components on the object, then applies it to the axes that are not
 * Unconstrained. A negative component means "no size" throughout, and setLayout leaves such an
 * axis as it was.
 */
#include "engine/ui/content_size_fitter.h"

#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"

namespace eng {

Vector2 ContentSizeFitter::contentSize() const {
    SceneObject* o = gameObject();
    if (!o) return {-1, -1};
    Vector2 s{-1, -1};
    // An enabled grid hides the graphic even if both exist; a disabled grid lets the graphic
    // answer.
    if (auto* g = o->getComponent<GridLayoutGroup>(); g && g->enabled())
        s = g->preferredSize();
    else if (auto* gr = o->getComponent<Graphic>(); gr && gr->enabled())
        s = gr->preferredSize();
    if (auto* le = o->getComponent<LayoutElement>(); le && le->enabled()) {
        if (le->preferredWidth >= 0) s.x = le->preferredWidth;
        if (le->preferredHeight >= 0) s.y = le->preferredHeight;
        // Runs after the preferred sizes so the minimum wins: preferred 200 and minimum 80 give 80
        // under MinSize. Without a minimum, the size found so far stays.
        if (horizontalFit == FitMode::MinSize && le->minWidth >= 0) s.x = le->minWidth;
        if (verticalFit == FitMode::MinSize && le->minHeight >= 0) s.y = le->minHeight;
    }
    return s;
}

void ContentSizeFitter::setLayout() {
    SceneObject* o = gameObject();
    if (!o || (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained)) return;
    Vector2 s = contentSize();
    RectTransform* rt = RectTransform::of(o);
    if (horizontalFit != FitMode::Unconstrained && s.x >= 0)
        rt->setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, s.x);
    if (verticalFit != FitMode::Unconstrained && s.y >= 0)
        rt->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, s.y);
}

}  // namespace eng
