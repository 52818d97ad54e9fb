/*
 * Multiplies the source's current alpha into each follower's stored base, so repeated frames never
 * compound the fade.
 */
#include "content/hud/alpha_link.h"

namespace content {

void AlphaLink::onLateFrame() {
    if (!source) return;
    const float a = source->alpha();
    for (auto& f : followers)
        if (f.graphic) f.graphic->setAlpha(f.baseAlpha * a);
}

void AlphaLink::onCloned(const eng::CloneMap& map) {
    // Points the clone's links at its own graphics.
    map.remap(source);
    for (auto& f : followers) map.remap(f.graphic);
}

}  // namespace content
