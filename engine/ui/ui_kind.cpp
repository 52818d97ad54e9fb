#include "engine/ui/ui_kind.h"

#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_transition.h"

namespace eng {

UiKind uiKindOf(const Component* c) {
    // A handful of types: a short list beats hashing.
    static std::vector<std::pair<const std::type_info*, UiKind>> kinds;
    const std::type_info* t = &typeid(*c);
    for (const auto& [type, kind] : kinds)
        if (type == t) return kind;
    UiKind k = UiKind::Other;
    if (*t == typeid(RectTransform))
        k = UiKind::RectTransform;
    else if (*t == typeid(Canvas))
        k = UiKind::Canvas;
    else if (*t == typeid(CanvasGroup))
        k = UiKind::CanvasGroup;
    else if (*t == typeid(UiTransition))
        k = UiKind::Transition;
    else if (*t == typeid(RectMask))
        k = UiKind::Mask;
    else if (*t == typeid(ContentSizeFitter))
        k = UiKind::Fitter;
    else if (*t == typeid(GridLayoutGroup))
        k = UiKind::Grid;
    else if (*t == typeid(LayoutElement))
        k = UiKind::LayoutElement;
    else if (dynamic_cast<const Graphic*>(c))
        k = UiKind::Graphic;
    kinds.emplace_back(t, k);
    return k;
}

}  // namespace eng
