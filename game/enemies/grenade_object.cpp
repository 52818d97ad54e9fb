/*
 * Runs a grenade's throw cycle on top of the ExplosiveObject on the same object. Each enable
 * restarts the fuse clock, the layer change and the damage, so one grenade can be thrown again and
 * again. onFrame() watches the clock and sets off the blast through the explosive's own damage
 * path. onStart() notes the explosive's plain damage once, and later enables build on that figure.
 */
#include "game/enemies/grenade_object.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/layers.h"
#include "kit/kit_layers.h"
#include "engine/physics/collider.h"
#include "game/battle/climb_rules.h"
#include "game/enemies/explosive_object.h"

namespace game {

float GrenadeObject::grenadeAddDamage() {
    return climbKeep().grenadeAddDamage;
}

void GrenadeObject::onStart() {
    if (!ExplosiveObjectComponent) ExplosiveObjectComponent = gameObject()->getComponent<ExplosiveObject>();
    if (ExplosiveObject* e = ExplosiveObjectComponent.get()) {
        // Read before the bonus goes in, so damageBase stays the plain figure.
        damageBase = e->explosionDamage;
        e->explosionDamage = damageBase + grenadeAddDamage();
    }
}

void GrenadeObject::onEnable() {
    startTime = eng::Time::time();
    fused_ = false;
    gameObject()->setLayerRecursively(kit::layers::Gun);
    if (!bFirst) {
        // The first enable is the copy being made: its damage is set on the first frame.
        bFirst = true;
    } else if (ExplosiveObject* e = ExplosiveObjectComponent.get()) {
        // Built from damageBase, not the current value, so bonuses don't pile up: base 200 and
        // bonus 50 give 250 on each throw.
        e->explosionDamage = damageBase + grenadeAddDamage();
    }
    startRoutine(IgnoreRaycastLater());
}

eng::Routine GrenadeObject::IgnoreRaycastLater() {
    co_await eng::waitSeconds(0.5f);
    gameObject()->setLayerRecursively(eng::Layers::IgnoreRaycast);
}

void GrenadeObject::onFrame() {
    if (fused_ || eng::Time::time() - startTime < fuseTimeAmt) return;
    ExplosiveObject* e = ExplosiveObjectComponent.get();
    if (!e) e = gameObject()->getComponent<ExplosiveObject>();
    if (!e) return;
    // Once per throw: the explosive keeps taking damage after its blast otherwise.
    fused_ = true;
    // One more than what is left, so the hit uses up the hit points however many remain.
    e->ApplyDamage(e->hitPoints + 1);
}

void GrenadeObject::onContactEnter(const eng::Collision& c) {
    // Slow touches (under 1.5) and contacts within 0.15 s of the last clink stay silent, so a
    // rolling grenade doesn't rattle.
    if (!bounceSnd || eng::Time::time() - lastBounce_ < 0.15f || c.relativeVelocity.magnitude() < 1.5f) return;
    lastBounce_ = eng::Time::time();
    eng::AudioSource::playClipAtPoint(bounceSnd, transform().position(), 0.5f);
}

void GrenadeObject::onCloned(const eng::CloneMap& map) {
    map.remap(ExplosiveObjectComponent);
}

void GrenadeObject::inspect(eng::Inspector& in) {
    in("fuseTimeAmt", fuseTimeAmt);
    in.readOnly("damageBase", damageBase);
    in.readOnly("startTime", startTime);
}

}  // namespace game
