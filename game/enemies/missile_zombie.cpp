#include "game/enemies/missile_zombie.h"

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "game/battle/pool_behaviour.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"
#include "kit/player_weapons.h"
#include "kit/weapon_effects.h"

namespace game {

void MissileZombie::Init(eng::Transform* pointStart, eng::Transform* pointTo, EnemyBase* eb) {
    if (bFirst) return;
    pointA = pointStart ? pointStart->owner() : nullptr;
    pointB = pointTo ? pointTo->owner() : nullptr;
    fps = findPlayerComponent();
    if (kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get())
        WeaponEffectsComponent = pw->WeaponEffectsComponent;
    eScr = eb;
}

void MissileZombie::onEnable() {
    timeCount = 0;
    done_ = false;
    flying_ = false;
    eng::SceneObject* a = pointA.get();
    eng::SceneObject* b = pointB.get();
    if (!a || !b) return;  // nothing to fly between: it stays where it is
    eng::Vector3 to = b->transform().position();
    flight.launch(a->transform().position(), to, ShotSpeed, eng::Time::fixedDeltaTime());
    eng::Vector3 self = transform().position();
    if ((eng::Vector3{to.x, self.y, to.z} - self).sqrMagnitude() > 1e-8f) transform().lookAt({to.x, self.y, to.z});
    flying_ = true;
}

void MissileZombie::onFixedStep() {
    if (!flying_ || done_) return;
    transform().setPosition(transform().position() + flight.advance(eng::Time::fixedDeltaTime()));
}

void MissileZombie::onFrame() {
    timeCount += eng::Time::deltaTime();
    if (timeCount >= destoryTime) Recycle();
}

void MissileZombie::onTriggerEnter(eng::Collider& other) {
    if (done_ || !flying_) return;
    eng::SceneObject* o = other.gameObject();
    if (o->layer() == eng::Layers::Default) {
        Recycle();
    } else if (o->layer() == eng::Layers::Player) {
        EnemyBase* eb = eScr.get();
        float damage = eb ? eng::Random::range(eb->minAp, eb->maxAp) : 0.0f;
        kit::FPSPlayer* p = o->getComponentInParent<kit::FPSPlayer>();
        if (!p) p = fps.get();
        if (p) {
            p->ApplyDamage(damage, eb ? &eb->transform() : nullptr, false);
            if (kit::WeaponEffects* fx = WeaponEffectsComponent.get())
                fx->ImpactEffects(p->transform().position(), {0, 1, 0}, kit::Surface::Blood);
        }
        Recycle();
    }
}

void MissileZombie::Recycle() {
    done_ = true;
    flying_ = false;
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    if (!pools) {
        gameObject()->destroy();
        return;
    }
    if (poolName == PoolBehaviour::missileCocoPoolName)
        pools->RemoveMissileCocoZombie(gameObject());
    else
        pools->RemoveMissileZombie(gameObject());
}

void MissileZombie::onCloned(const eng::CloneMap& map) {
    map.remap(pointA);
    map.remap(pointB);
}

void MissileZombie::inspect(eng::Inspector& in) {
    in("ShotSpeed", ShotSpeed);
    in("destoryTime", destoryTime);
    in.readOnly("poolName", poolName);
    in.readOnly("time", flight.time);
    in.readOnly("dTime", flight.dTime);
    in.readOnly("timeCount", timeCount);
    in.readOnly("flying", flying_);
}

}  // namespace game
