/*
 * Sets the scale of the particle systems it finds once, at start, so changing psScaleFloat
 * afterwards has no effect on them.
 */
#include "game/presentation/ps_scale.h"

#include "engine/core/scene_object.h"
#include "engine/gfx/particle_system.h"

namespace game {

void PSScale::onStart() {
    for (auto* ps : gameObject()->getComponentsInChildren<eng::ParticleSystem>(true)) {
        ps->scalingMode = eng::ParticleScaling::Local;
        ps->transform().setLocalScale({psScaleFloat, psScaleFloat, psScaleFloat});
    }
}

}  // namespace game
