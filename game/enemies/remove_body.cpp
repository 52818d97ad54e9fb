/*
 * Times a corpse from the moment the component is enabled, then strips it and gives it up once.
 * Whatever should outlast the body is detached first, because the last step returns the whole
 * object to the pool or destroys it.
 */
#include "game/enemies/remove_body.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/battle/pool_behaviour.h"

namespace game {

void RemoveBody::onEnable() {
    startTime = eng::Time::time();
    // A pooled enemy can be enabled again, so the flag must be cleared or its next corpse would
    // stay.
    removed_ = false;
}

void RemoveBody::onFrame() {
    if (removed_ || eng::Time::time() - startTime < bodyStayTime) return;
    removed_ = true;
    if (eng::SceneObject* g = GunPickup.get()) g->transform().setParent(nullptr, true);
    // Arrows stuck in the body fall off as loose objects.
    std::vector<eng::SceneObject*> stuck;
    // The arrows are gathered before any is detached, so the hierarchy does not change during the
    // search.
    for (auto* rb : gameObject()->getComponentsInChildren<eng::Rigidbody>(true))
        if (rb->gameObject()->compareTag("Usable")) stuck.push_back(rb->gameObject());
    for (eng::SceneObject* o : stuck) {
        o->transform().setParent(nullptr, true);
        // Gravity and normal physics are switched on so that the detached arrow drops.
        if (auto* rb = o->getComponent<eng::Rigidbody>()) {
            rb->setKinematic(false);
            rb->setUseGravity(true);
        }
    }
    if (PoolBehaviour* pools = PoolBehaviour::instance.get())
        pools->RemoveEnemy(gameObject());
    else
        gameObject()->destroy();
}

void RemoveBody::onCloned(const eng::CloneMap& map) {
    map.remap(GunPickup);
}

void RemoveBody::inspect(eng::Inspector& in) {
    in("bodyStayTime", bodyStayTime);
    in.readOnly("startTime", startTime);
}

}  // namespace game
