/*
 * Runs one thrown missile from the moment it is enabled until it is handed back. Enabling restarts
 * its clock, launches it through the base class and turns it toward the target point; from then on
 * either a trigger contact or the frame timer ends in Recycle. Contacts on layers other than
 * Default and Player are ignored, so the missile flies on.
 */
#include "game/enemies/missile_zombie.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "game/battle/pool_behaviour.h"
#include "game/enemies/enemy_base.h"
#include "kit/fps_player.h"
#include "kit/kit_layers.h"
#include "kit/weapon_effects.h"

namespace game {

void MissileZombie::onEnable() {
    timeCount = 0;
    if (!launch()) return;  // nothing to fly between: it stays where it is
    eng::Vector3 to = pointB->transform().position();
    eng::Vector3 self = transform().position();
    // The target is taken at the missile's own height, so it turns sideways without tilting. A
    // target straight above or below gives no direction to look in, and the old rotation stays.
    if ((eng::Vector3{to.x, self.y, to.z} - self).sqrMagnitude() > 1e-8f) transform().lookAt({to.x, self.y, to.z});
}

void MissileZombie::onFrame() {
    timeCount += eng::Time::deltaTime();
    if (timeCount >= destoryTime) Recycle();
}

void MissileZombie::onTriggerEnter(eng::Collider& other) {
    // Recycle clears flying_, so a further contact after the impact deals no second draw of
    // damage.
    if (!flying_) return;
    eng::SceneObject* o = other.gameObject();
    if (o->layer() == eng::Layers::Default) {
        Recycle();
    } else if (o->layer() == kit::layers::Player) {
        if (kit::FPSPlayer* p = playerOf(o)) {
            EnemyBase* eb = eScr.get();
            p->ApplyDamage(drawDamage(), eb ? &eb->transform() : nullptr, false);
            if (kit::WeaponEffects* fx = WeaponEffectsComponent.get())
                fx->ImpactEffects(p->transform().position(), {0, 1, 0}, kit::Surface::Blood);
        }
        Recycle();
    }
}

void MissileZombie::Recycle() {
    flying_ = false;
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    if (!pools) {
        gameObject()->destroy();
        return;
    }
    // Only the name of the second pool is compared; every other name goes to the MissileZombie
    // pool.
    if (poolName == PoolBehaviour::missileCocoPoolName)
        pools->RemoveMissileCocoZombie(gameObject());
    else
        pools->RemoveMissileZombie(gameObject());
}

void MissileZombie::inspect(eng::Inspector& in) {
    BallisticMissile::inspect(in);
    in("destoryTime", destoryTime);
    in.readOnly("poolName", poolName);
    in.readOnly("timeCount", timeCount);
}

}  // namespace game
