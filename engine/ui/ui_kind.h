#pragma once
// Internal: fast type tests for the interface's own components. The layout and
// the hit test look at every component of every interface object each frame;
// a dynamic_cast per look compares type names as strings, so the kind of each
// component is worked out once and kept in its kind tag.
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace eng {

enum class UiKind {
    Other,
    RectTransform,
    Canvas,
    CanvasGroup,
    Transition,
    Mask,
    Fitter,
    Grid,
    LayoutElement,
    Graphic,
};

UiKind uiKindOf(const Component* c);

// The first component of that kind on the object (not being destroyed), or null.
template <class T>
T* findUiComponent(const SceneObject* o, UiKind kind) {
    if (!o) return nullptr;
    for (auto& c : o->components())
        if (uiKindOf(c.get()) == kind && c->alive()) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace eng
