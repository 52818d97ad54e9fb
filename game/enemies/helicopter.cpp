/*
 * Spins a helicopter's two rotors each frame and starts its sound on enable; a part that isn't set
 * is skipped.
 */
#include "game/enemies/helicopter.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace game {

void Helicopter::onEnable() {
    if (eng::AudioSource* a = audioRot.get()) a->play();
}

void Helicopter::onFrame() {
    // Scaled by frame time so the rate doesn't depend on the frame rate: speed 360 over 0.02 s is
    // 7.2 degrees.
    float deg = speed * eng::Time::deltaTime();
    if (eng::SceneObject* up = propellerUp.get()) up->transform().rotate({0, deg, 0});
    if (eng::SceneObject* tail = propellerTail.get()) tail->transform().rotate({-deg, 0, 0});
}

void Helicopter::onCloned(const eng::CloneMap& map) {
    map.remap(propellerUp);
    map.remap(propellerTail);
    map.remap(audioRot);
}

}  // namespace game
