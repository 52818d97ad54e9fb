/*
 * While the canvas has children, each late frame moves, scales and turns it to suit the main
 * camera; without a camera or a parent object it stays as it was.
 */
#include "game/enemies/damage_number_canvas.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/gfx/camera.h"

namespace game {

float DamageNumberCanvas::unitAt(float distance) const {
    // With the defaults, 4 metres gives 0.0025 and 16 metres gives 0.005. The 0.1 floor prevents a
    // division by zero when steadyFrom is 0.
    return unitSize * std::max(1.0f, distance / std::max(steadyFrom, 0.1f));
}

void DamageNumberCanvas::follow() {
    eng::Camera* cam = eng::Camera::main();
    eng::SceneObject* enemy = gameObject()->parent();
    if (!cam || !enemy) return;
    const eng::Transform& eye = cam->transform();
    const eng::Transform& body = enemy->transform();
    // The offsets and scales below are divided by this, so the floor keeps a flattened parent from
    // causing a division by zero.
    const float parentScale = std::max(body.lossyScale().y, 1e-4f);
    const eng::Vector3 head = body.position() + body.up() * (headTop * parentScale);
    const float unit = unitAt(eng::Vector3::distance(eye.position(), head));
    // Lower the canvas so that its lift point sits on the head at this size.
    transform().setLocalPosition({0, headTop - liftUnits * unit / parentScale, 0});
    const float local = unit / parentScale;
    transform().setLocalScale({local, local, local});
    transform().setRotation(eye.rotation());
}

void DamageNumberCanvas::onLateFrame() {
    // Only while it carries a number.
    if (transform().childCount() > 0) follow();
}

void DamageNumberCanvas::inspect(eng::Inspector& in) {
    in("headTop", headTop);
    in("unitSize", unitSize);
    in("steadyFrom", steadyFrom);
}

}  // namespace game
