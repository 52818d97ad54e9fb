/*
 * Finds a component's UiKind from its dynamic type once, then answers later calls from the tag
 * stored on the component.
 */
#include "engine/ui/ui_kind.h"

#include <typeinfo>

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

namespace {
UiKind classify(const Component* c) {
    const std::type_info& t = typeid(*c);
    if (t == typeid(RectTransform)) return UiKind::RectTransform;
    if (t == typeid(Canvas)) return UiKind::Canvas;
    if (t == typeid(CanvasGroup)) return UiKind::CanvasGroup;
    if (t == typeid(UiTransition)) return UiKind::Transition;
    if (t == typeid(RectMask)) return UiKind::Mask;
    if (t == typeid(ContentSizeFitter)) return UiKind::Fitter;
    if (t == typeid(GridLayoutGroup)) return UiKind::Grid;
    if (t == typeid(LayoutElement)) return UiKind::LayoutElement;
    // The tests above match exact types, so a class derived from one of those is not recognised as
    // it; Graphic is a base class, so anything derived from it counts.
    if (dynamic_cast<const Graphic*>(c)) return UiKind::Graphic;
    return UiKind::Other;
}
}  // namespace

UiKind uiKindOf(const Component* c) {
    // Worked out once per component and kept in its kind tag (kind + 1).
    if (uint8_t tag = c->kindTag()) return static_cast<UiKind>(tag - 1);
    UiKind k = classify(c);
    // The shift by one keeps tag 0 free for "not worked out yet": Other (0) is stored as 1.
    c->setKindTag(static_cast<uint8_t>(static_cast<int>(k) + 1));
    return k;
}

}  // namespace eng
