/*
 * Places a blob shadow after the frame's movement, using one ray cast down from the parent's
 * position.
 */
#include "game/enemies/shadow_unit.h"

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace game {

void shadowUnit::onStart() {
    m_dir = {0, -1, 0};
}

void shadowUnit::onLateFrame() {
    eng::SceneObject* root = gameObject()->parent();
    if (!root) return;
    auto hit = eng::Physics::raycast(root->transform().position(), m_dir, rayLength);
    if (!hit) {
        transform().setLocalPosition({0, footY, 0});
    } else if (hit->sceneObject && hit->sceneObject->compareTag("terrain")) {
        eng::Vector3 p = transform().position();
        // Only the height changes; the 0.01 lift keeps the shadow from lying in the same plane as
        // the ground.
        transform().setPosition({p.x, hit->point.y + 0.01f, p.z});
    }
}

}  // namespace game
