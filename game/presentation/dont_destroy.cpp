/*
 * Hands a root object to the scene manager when it is created; a child is only logged, because its
 * lifetime follows its parent.
 */
#include "game/presentation/dont_destroy.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace game {

void DontDestroy::onCreate() {
    eng::SceneObject* o = gameObject();
    if (o->parent()) {
        eng::log::warning("DontDestroy: ", o->name(), " is not a root object; it goes with its parent");
        return;
    }
    eng::Engine::get().scenes().dontDestroyOnLoad(o);
}

}  // namespace game
