/*
 * Fires an enemy's shots and strikes at the player and keeps the timing around them. Fire checks
 * reloading and the fire rate, then FireOneShot aims, casts the ray, rolls for a hit and plays the
 * sound. The first shot has to come from outside: it clears doneShooting, after which onFrame
 * repeats Fire until the burst is used up. shootStartTime ties the parts together, since it paces
 * the shots and also times the muzzle flash in onLateFrame. MeleeAttack bypasses all of this and
 * damages the player directly.
 */
#include "game/enemies/npc_attack.h"

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"
#include "kit/kit_layers.h"
#include "kit/npc_ai.h"
#include "kit/player_weapons.h"
#include "kit/weapon_effects.h"

namespace game {

// Runs again before each shot and strike, so a player or effects object that appears later is
// still picked up. The enemy's own parts are looked up only while unset, but the player references
// are rewritten whenever a player is found.
void NPCAttack::findParts() {
    eng::SceneObject* o = gameObject();
    if (!AIComponent) AIComponent = o->getComponent<kit::AI>();
    if (!enemy) enemy = o->getComponent<EnemyBase>();
    if (!aSource) aSource = o->getComponent<eng::AudioSource>();
    if (!rayPoint) rayPoint = o->findChild("rayPoint");
    if (kit::FPSPlayer* p = findPlayerComponent()) {
        playerObj = p->gameObject();
        FPSWalker = p->FPSWalkerComponent;
    }
    if (!WeaponEffectsComponent)
        if (kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get())
            WeaponEffectsComponent = pw->WeaponEffectsComponent;
}

void NPCAttack::onEnable() {
    findParts();
    // Puts the last shot two intervals before time zero, so even at time 0 the weapon is ready to
    // fire and the flash window has passed.
    shootStartTime = -2.0f * fireRate;
}

bool NPCAttack::aiTargetsPlayer() const {
    kit::AI* ai = AIComponent.get();
    return ai && ai->enabled() && ai->targetsPlayer();
}

void NPCAttack::onFrame() {
    float now = eng::Time::time();
    if (now - shootStartTime > fireRate) shooting = false;
    // shotsFired includes the shot that opened the burst. With burstShots 3 and no random extra,
    // one outside call is followed by two shots from here; at 3 the else branch resets the
    // counters. Losing the player as AI target ends the burst in the same way.
    if (!doneShooting && shotsFired < burstShots + randShotsAmt && aiTargetsPlayer()) {
        Fire();
        if (!randBurstState) {
            randShotsAmt = eng::Random::range(0, randomShots);
            randBurstState = true;
        }
    } else {
        shotsFired = 0;
        doneShooting = true;
        randBurstState = false;
    }
}

void NPCAttack::onLateFrame() {
    eng::SceneObject* flash = muzzleFlash.get();
    if (!flash) return;
    // The flash lasts a third of the fire interval, about 0.032 s at the default 0.097.
    // mFlashState lets it be switched on once per shot, until the next shot clears it.
    bool on = eng::Time::time() - shootStartTime < 0.33f * fireRate;
    if (on && !mFlashState) {
        flash->setActive(true);
        mFlashState = true;
    } else if (!on && flash->activeSelf()) {
        flash->setActive(false);
    }
}

void NPCAttack::hideMuzzleFlash() {
    if (eng::SceneObject* flash = muzzleFlash.get()) flash->setActive(false);
}

void NPCAttack::Fire() {
    if (reloading) {
        shooting = false;
        return;
    }
    float now = eng::Time::time();
    if (shooting) {
        if (now - shootStartTime > fireRate) shooting = false;
        return;
    }
    FireOneShot();
    // Stored after the shot because FireOneShot may enable the component, and onEnable writes its
    // own idle value to shootStartTime.
    shootStartTime = now;
    shooting = true;
    doneShooting = false;
}

void NPCAttack::FireOneShot() {
    findParts();
    EnemyBase* eb = enemy.get();
    eng::Vector3 self = transform().position();
    eng::Vector3 camPos =
        playerObj ? playerBodyCentre(playerObj.get()) : self + transform().forward() * 10.0f;
    // The main camera, when there is one, overrides the body centre or the point 10 units ahead
    // chosen above.
    if (eng::Camera* cam = eng::Camera::main()) camPos = cam->transform().position();
    // Aim a little low and to the enemy's left of the player's eye.
    float r = eng::Random::range(0.0f, 1.0f);
    // The sideways shift runs from 0.1 to 0.4; r = 0.5 gives 0.25.
    targetPos = camPos - eng::Vector3{0, 0.4f, 0} - transform().right() * (0.1f + 0.3f * r);

    kit::AI* ai = AIComponent.get();
    eng::Vector3 eye = ai ? ai->eyePoint() : self + eng::Vector3{0, 1.6f, 0};
    kit::WeaponEffects* fx = WeaponEffectsComponent.get();
    if (fx && muzzleFlashTransform) {
        eng::Vector3 from = muzzleFlashTransform->transform().position();
        eng::Vector3 dir = (targetPos - eye).normalized();
        fx->BulletTracers(from, from + dir * eng::Vector3::distance(eye, targetPos));
    }

    rayOrigin = rayPoint ? rayPoint->transform().position() : eye;
    // With a known player the ray points at the body centre, not at targetPos. The shifted
    // targetPos then sets only the tracer's end and the length of the ray.
    eng::Vector3 toward = playerObj ? playerBodyCentre(playerObj.get()) : targetPos;
    targetDir = (toward - rayOrigin).normalized();
    float length = eng::Vector3::distance(rayOrigin, targetPos);
    int mask = ai ? ai->searchMask : kit::layers::kNpcSearchMask;
    hitObject = false;
    std::optional<eng::RaycastHit> hit;
    for (auto& h : eng::Physics::raycastAll(rayOrigin, targetDir, length, mask)) {
        // Objects parented under this enemy are passed over, so its own colliders do not stop the
        // shot. The first remaining hit in the returned order is the one that counts.
        if (!h.sceneObject || h.sceneObject->transform().isChildOf(&transform())) continue;
        hit = h;
        break;
    }
    if (hit) {
        hitObject = true;
        int layer = hit->sceneObject->layer();
        // Kinematic bodies are not pushed. With force 20 and a fixed step of 0.02 s the push is 20
        // / (100 * 0.02) = 10.
        if (eng::Rigidbody* rb = hit->rigidbody; rb && !rb->isKinematic())
            rb->addForceAtPosition(targetDir * force / (100.0f * eng::Time::fixedDeltaTime()), hit->point);
        if (fx && layer != kit::layers::PlayerLean && layer != kit::layers::Player) fx->ImpactEffects(*hit, isMeleeAttack);
        damageAmt = eb ? eng::Random::range(eb->minAp, eb->maxAp) : 0.0f;
        if (layer == kit::layers::Default || layer == kit::layers::Enemy || layer == kit::layers::PlayerLean) {
            // Walls and bodies take nothing.
        } else if (layer == kit::layers::Player) {
            // With the defaults, accuracyAmi 1 lets rolls 0 and 1 hit; one miss raises it to 3, so
            // rolls 0 to 3 hit. A hit drops it to 0, where only roll 0 succeeds.
            int t = eng::Random::range(0, 100);
            if (rollHitsPlayerLayer(t, accuracyAmi)) {
                if (auto* p = hit->sceneObject->getComponent<kit::FPSPlayer>()) {
                    p->ApplyDamage(damageAmt, &transform(), isMeleeAttack);
                    ++hitsOnPlayer;
                }
                accuracyAmi = 0;
            } else {
                accuracyAmi += baseCountAmi;
            }
        } else {
            // Remaining layers use a separate chance, accuracy, so misses here do not raise the
            // odds on the Player layer. A successful roll resets it even when the object hit has
            // no player component.
            int t = eng::Random::range(0, 100);
            if (rollHitsOther(t, accuracy)) {
                // The player's damage path decides about vibration.
                if (auto* p = hit->sceneObject->getComponent<kit::FPSPlayer>()) {
                    p->ApplyDamage(damageAmt, &transform(), isMeleeAttack);
                    ++hitsOnPlayer;
                }
                accuracy = 0;
            } else {
                accuracy += baseCount;
            }
        }
    }
    // The volume test also guards the division: a source at 0.5 gets a scale of 0.4, while one at
    // 0 would divide by zero.
    if (eng::AudioSource* src = aSource.get(); src && firesnd && src->volume > 0) {
        src->pitch = eng::Random::range(fireFxRandPitch, 1.0f);
        src->playOneShot(firesnd, 0.2f / src->volume);
    }
    ++shotsFired;
    ++shotsTotal;
    mFlashState = false;
    // Fire can be called while the component is disabled. Enabling it lets onFrame continue the
    // burst and onLateFrame show and hide the flash.
    if (!enabled()) setEnabled(true);
}

// Makes no ray, distance or accuracy check, so the caller decides when the strike lands. Without
// an EnemyBase the damage is 0, and damageAmt is updated even when no player is found.
void NPCAttack::MeleeAttack(float multiple) {
    findParts();
    EnemyBase* eb = enemy.get();
    float d = (eb ? eng::Random::range(eb->minAp, eb->maxAp) : 0.0f) * multiple;
    damageAmt = d;
    kit::FPSPlayer* p = findPlayerComponent();
    if (!p) return;
    p->ApplyDamage(d, &transform(), isMeleeAttack);
    ++hitsOnPlayer;
    if (kit::WeaponEffects* fx = WeaponEffectsComponent.get())
        fx->ImpactEffects(p->transform().position(), eng::Vector3::up(), kit::Surface::Blood, true);
}

// Covers the enemy's own parts; findParts looks up the player again for the copy.
void NPCAttack::onCloned(const eng::CloneMap& map) {
    map.remap(AIComponent);
    map.remap(enemy);
    map.remap(muzzleFlash);
    map.remap(muzzleFlashTransform);
    map.remap(aSource);
    map.remap(rayPoint);
}

void NPCAttack::inspect(eng::Inspector& in) {
    in("fireRate", fireRate);
    in("burstShots", burstShots);
    in("randomShots", randomShots);
    in("accuracy", accuracy);
    in("accuracyAmi", accuracyAmi);
    in("baseCount", baseCount);
    in("baseCountAmi", baseCountAmi);
    in.readOnly("damageAmt", damageAmt);
    in.readOnly("shotsFired", shotsFired);
    in.readOnly("shotsTotal", shotsTotal);
    in.readOnly("hitsOnPlayer", hitsOnPlayer);
}

}  // namespace game
