/*
 * Flies a pooled enemy rocket from launch to its return. onEnable() launches it and starts
 * Recover() as a time limit; a trigger contact ends the flight and, on the Default or Player
 * layer, starts Explode(). The rocket is hidden on contact but stays active, so its sound and
 * routines can finish. Whichever routine ends first calls returnToPool(), which stops the other.
 */
#include "game/enemies/missile_rocket.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "game/battle/pool_behaviour.h"
#include "game/enemies/enemy_base.h"
#include "kit/fps_player.h"
#include "kit/kit_layers.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/weapon_effects.h"

namespace game {

namespace {
constexpr float kPushPerMass = 5;
constexpr float kPushRadius = 3;
constexpr float kPushUpwards = 3;
}  // namespace

eng::Vector3 MissileRocket::blastPush(const eng::Vector3& blast, const eng::Vector3& body) {
    // An impulse of 5 x the body's mass is 5 m/s at the blast, falling off to
    // nothing at the radius, taken from a point below the blast so it lifts.
    eng::Vector3 from = blast - eng::Vector3{0, kPushUpwards, 0};
    eng::Vector3 dir = body - from;
    // A body right at the lowered point gives no direction to normalize, so it is pushed straight
    // up.
    if (dir.sqrMagnitude() < 1e-8f) return {0, kPushPerMass, 0};
    // The strength is measured from the real blast, only the direction from the lowered point: a
    // body 1.5 away gets 5 x 0.5 = 2.5, and one 3 or more away gets nothing.
    float falloff = 1.0f - eng::mathf::clamp01(eng::Vector3::distance(blast, body) / kPushRadius);
    return dir.normalized() * (kPushPerMass * falloff);
}

void MissileRocket::setVisible(bool on) {
    for (auto* r : gameObject()->getComponentsInChildren<eng::MeshRenderer>(true)) r->setEnabled(on);
    for (auto* c : gameObject()->getComponentsInChildren<eng::Collider>(true)) c->setEnabled(on);
}

void MissileRocket::onEnable() {
    exploding_ = false;
    if (!aSource) aSource = gameObject()->getComponent<eng::AudioSource>();
    // Without a launch the rocket is neither shown nor given a time limit.
    if (!launch()) return;
    setVisible(true);
    startRoutine(Recover());
}

void MissileRocket::onTriggerEnter(eng::Collider& other) {
    // Only the first contact of a flight counts, so one rocket can't deal its damage twice.
    if (!flying_) return;
    eng::SceneObject* o = other.gameObject();
    if (o->layer() == eng::Layers::Default) {
        startRoutine(Explode());
    } else if (o->layer() == kit::layers::Player) {
        if (kit::FPSPlayer* p = playerOf(o)) {
            p->ApplyDamage(drawDamage(), &transform(), false);  // the rocket's side shows on the HUD
            if (kit::FPSRigidBodyWalker* walker = p->FPSWalkerComponent.get())
                walker->push(blastPush(transform().position(), p->transform().position()));
        }
        startRoutine(Explode());
    }
    // Reached for every layer: a contact that is neither Default nor Player ends the flight
    // without a blast, and Recover() brings the rocket back.
    flying_ = false;
    setVisible(false);
}

eng::Routine MissileRocket::Recover() {
    co_await eng::waitSeconds(kRecoverSeconds);
    returnToPool();
}

eng::Routine MissileRocket::Explode() {
    exploding_ = true;
    // Stays 0 without a source or clip; otherwise the return waits for the clip's length so the
    // sound isn't cut off.
    float wait = 0;
    if (eng::AudioSource* s = aSource.get()) {
        // Without a clip there is nothing to wait for.
        if (s->clip) {
            s->play();
            wait = s->clip->length();
        }
    }
    if (kit::WeaponEffects* fx = WeaponEffectsComponent.get()) fx->ExplosionEffect(transform().position());
    co_await eng::waitSeconds(wait);
    returnToPool();
}

void MissileRocket::returnToPool() {
    flying_ = false;
    exploding_ = false;
    // Cancels the routine still waiting, which could otherwise return the rocket a second time,
    // perhaps during its next flight.
    stopAllRoutines();
    if (PoolBehaviour* pools = PoolBehaviour::instance.get())
        pools->RemoveRocket(gameObject());
    else
        gameObject()->destroy();
}

void MissileRocket::onCloned(const eng::CloneMap& map) {
    // The base class handles its own references first; only aSource is added here.
    BallisticMissile::onCloned(map);
    map.remap(aSource);
}

void MissileRocket::inspect(eng::Inspector& in) {
    BallisticMissile::inspect(in);
    in.readOnly("exploding", exploding_);
}

}  // namespace game
