/*
 * Lists a light in GfxWorld while it is enabled and reads its direction from the object's forward
 * axis.
 */
#include "engine/gfx/light.h"

#include "engine/core/scene_object.h"
#include "engine/gfx/gfx_world.h"

namespace eng {

Vector3 Light::direction() const {
    return transform().forward();
}

void Light::onEnable() {
    // With no engine running there is no list to join.
    if (GfxWorld* w = GfxWorld::current()) w->add(this);
}

void Light::onDisable() {
    if (GfxWorld* w = GfxWorld::current()) w->remove(this);
}

void Light::inspect(Inspector& in) {
    in("color", color);
    in("intensity", intensity);
    in("range", range);
    in.readOnly("point", type == LightType::Point);
}

}  // namespace eng
