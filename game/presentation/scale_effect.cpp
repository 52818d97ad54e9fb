/*
 * Starts an endless linear tween that takes the object's scale to 1 and back, half a second each
 * way.
 */
#include "game/presentation/scale_effect.h"

#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"

namespace game {

void scaleEffect::onStart() {
    eng::Tween::scale(transform(), 1.0f, 0.5f).setEase(eng::Ease::Linear).setLoops(-1, eng::LoopType::Yoyo);
}

}  // namespace game
