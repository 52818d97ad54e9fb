/*
 * Spins its object every frame; the defaults 90 and 20 make 1800 degrees, or five turns, a second.
 */
#include "game/enemies/knife_rot.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace game {

void KnifeRot::onFrame() {
    transform().rotate(rot * (speed * eng::Time::deltaTime()));
}

}  // namespace game
