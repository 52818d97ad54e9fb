/*
 * Stores a subtree's alpha and interaction switches; inspector edits of alpha pass through
 * setAlpha, which ignores infinities too instead of clamping them.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>

#include "engine/core/math.h"

namespace eng {

void CanvasGroup::setAlpha(float a) {
    if (std::isfinite(a)) alpha_ = mathf::clamp01(a);
}

void CanvasGroup::inspect(Inspector& in) {
    in.property(
        "alpha", [this] { return alpha_; }, [this](float a) { setAlpha(a); });
    in("interactable", interactable);
    in("blocksRaycasts", blocksRaycasts);
    in("ignoreParentGroups", ignoreParentGroups);
}

}  // namespace eng
