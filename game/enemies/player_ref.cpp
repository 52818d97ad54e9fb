/*
 * Locates the player for enemy code and works out the point on the body that enemies use, giving
 * null or the zero vector when there is no player.
 */
#include "game/enemies/player_ref.h"

#include "engine/core/scene_object.h"
#include "engine/physics/character_body.h"
#include "kit/fps_player.h"
#include "kit/input_control.h"

namespace game {

kit::FPSPlayer* findPlayerComponent() {
    if (kit::InputControl* in = kit::InputControl::instance.get())
        if (kit::FPSPlayer* p = in->FPSPlayerComponent.get()) return p;
    if (eng::SceneObject* o = eng::SceneObject::findWithTag("Player"))
        return o->getComponent<kit::FPSPlayer>();
    return nullptr;
}

eng::Vector3 playerBodyCentre(const eng::SceneObject* player) {
    if (!player) return {};
    eng::Vector3 p = player->transform().position();
    // The body's centre is added as an offset without rotation. With no character body 0.9 is
    // used, so feet at height 2 give 2.9.
    if (auto* body = player->getComponent<eng::CharacterBody>()) return p + body->center();
    return p + eng::Vector3{0, 0.9f, 0};
}

}  // namespace game
