/*
 * Climbs from an object through its parents and returns the first damage receiver that is alive
 * and enabled.
 */
#include "kit/damage_receiver.h"

#include "engine/core/scene_object.h"

namespace kit {

DamageReceiver* findDamageReceiver(eng::SceneObject* o) {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* r = eng::detail::componentAs<DamageReceiver>(c.get()); r && c->alive() && c->enabled()) return r;
    return nullptr;
}

}  // namespace kit
