/*
 * Runs a grenade from its fuse to its explosion. Enabling the object starts the fuse, onFrame
 * calls Detonate when the time is up, and Detonate plays the effects, deals the blast and destroys
 * the object. The blast checks each collider in range for cover, then handles damage and push
 * separately.
 */
#include "kit/thrown_grenade.h"

#include <algorithm>
#include <unordered_set>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "kit/damage_receiver.h"
#include "kit/fps_player.h"
#include "kit/player_weapons.h"
#include "kit/weapon_effects.h"

namespace kit {

ThrownGrenade::Hooks& ThrownGrenade::hooks() {
    static Hooks h;
    return h;
}

void ThrownGrenade::onEnable() {
    startTime_ = eng::Time::time();
    detonated = false;
}

float ThrownGrenade::age() const {
    return eng::Time::time() - startTime_;
}

void ThrownGrenade::onFrame() {
    if (!detonated && age() >= fuseTime) Detonate();
}

void ThrownGrenade::onContactEnter(const eng::Collision& c) {
    // A clink per bounce, not per touching frame.
    if (!bounceSnd || eng::Time::time() - lastBounce_ < 0.15f || c.relativeVelocity.magnitude() < 1.5f)
        return;
    lastBounce_ = eng::Time::time();
    eng::AudioSource::playClipAtPoint(bounceSnd, transform().position(), 0.5f);
}

void ThrownGrenade::Detonate() {
    if (detonated) return;
    // Set before the effects and the blast, so that a call coming back from either cannot detonate
    // the grenade twice.
    detonated = true;
    if (!WeaponEffectsComponent)
        if (PlayerWeapons* pw = PlayerWeapons::m_this.get())
            WeaponEffectsComponent = pw->WeaponEffectsComponent;
    eng::Vector3 centre = transform().position();
    if (WeaponEffects* fx = WeaponEffectsComponent.get()) {
        fx->ExplosionEffect(centre);
        fx->SmokeExplosionEffect(centre);
    } else if (explosionSnd) {
        eng::AudioSource::playClipAtPoint(explosionSnd, centre, 1.0f);
    }
    // A hook that returns true has dealt the blast itself; an unset hook or false leaves it to the
    // built-in one.
    if (!(hooks().blast && hooks().blast(*this))) blast();
    gameObject()->destroy();
}

void ThrownGrenade::blast() {
    const eng::Vector3 centre = transform().position();
    std::unordered_set<const void*> done;  // each receiver and body once, however many colliders it has
    for (eng::Collider* c : eng::Physics::overlapSphere(centre, radius, blastMask)) {
        eng::SceneObject* o = c->gameObject();
        if (!o || o == gameObject() || o->transform().isChildOf(&transform())) continue;
        eng::Vector3 target = c->bounds().center;
        eng::Vector3 to = target - centre;
        float dist = to.magnitude();
        // Something solid in between shields the target.
        if (dist > 1e-3f) {
            // The ray goes 0.5 past the bounds centre, and its first hit must be this collider or
            // another on the same object. The distance test above avoids dividing by zero.
            auto sight = eng::Physics::raycast(centre, to / dist, dist + 0.5f, layers::kBlastSightMask);
            if (!sight || (sight->collider != c && sight->sceneObject != o)) continue;
        }
        // Falls off evenly to zero at the edge: 100 damage with a radius of 5 gives 60 at distance
        // 2. Below 1 no damage is dealt, but the push further down still applies.
        float amount = explosionDamage * eng::mathf::clamp01(1.0f - dist / std::max(radius, 0.01f));
        if (amount >= 1.0f) {
            if (FPSPlayer* p = o->getComponentInParent<FPSPlayer>()) {
                // A collider counts for the player or receiver it belongs to, and the first that
                // gets this far sets the damage.
                if (done.insert(p).second) {
                    float d = hooks().playerDamage ? hooks().playerDamage(*this, amount) : amount;
                    p->ApplyDamage(d, &transform(), false);
                }
            } else if (DamageReceiver* r = findDamageReceiver(o)) {
                if (done.insert(r).second) {
                    DamageInfo info;
                    info.amount = amount;
                    info.attackerPos = centre;
                    info.point = target;
                    info.attacker = &transform();
                    info.isPlayer = thrower.get() != nullptr;
                    info.isExplosion = true;
                    r->receiveDamage(info);
                }
            }
        }
        // The insert comes last, so only a body that is really pushed is marked as done.
        // Multiplying by the mass makes up for an impulse moving heavy bodies less.
        if (eng::Rigidbody* rb = c->attachedRigidbody(); rb && !rb->isKinematic() && done.insert(rb).second)
            rb->addExplosionForce(blastForce * rb->mass(), centre, radius, 3.0f, eng::ForceMode::Impulse);
    }
}

void ThrownGrenade::inspect(eng::Inspector& in) {
    in("fuseTime", fuseTime);
    in("explosionDamage", explosionDamage);
    in("radius", radius);
    in("blastForce", blastForce);
    in.readOnly("detonated", detonated);
}

}  // namespace kit
