/*
 * Sets the hint's own alpha from the cover's.
 */
#include "content/hud/hint_fade.h"

#include "engine/core/scene_object.h"

namespace content {

void HintFade::onLateFrame() {
    auto* own = gameObject()->getComponent<eng::CanvasGroup>();
    if (!own || !cover) return;
    // With full at 0.3, a cover alpha of 0.15 gives 0.5.
    own->setAlpha(full > 0 ? cover->alpha() / full : 1.0f);
}

}  // namespace content
