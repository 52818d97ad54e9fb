/*
 * Takes hits through ApplyDamage and carries an enemy from life to death. A hit passes the AI's
 * reaction, the Climb bonuses, the random spread and the backstab factor before it settles
 * hitPoints; the outcome is survival, a revive or, once, death. Death changes the enemy's state,
 * raises onDie, then calls RagDollDie for a body with at least two rigidbodies and Die otherwise.
 * After RagDollDie, onFrame releases the limbs and PushRoutine pushes them following a short wait.
 * onEnable and SpawnRoutine set up the hit points and thresholds that ApplyDamage relies on.
 */
#include "game/enemies/character_damage.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/camera.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "game/battle/battle_m.h"
#include "game/battle/climb_rules.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/player_ref.h"
#include "game/enemies/remove_body.h"
#include "kit/fps_player.h"
#include "kit/npc_ai.h"
#include "kit/player_weapons.h"
#include "kit/weapon_behavior.h"

namespace game {

namespace {
constexpr float kReactShare = 0.65f;  // the AI notices an attacker once below this share of its hit points
constexpr float kBackstabFactor = 32.0f;

kit::WeaponBehavior* playerWeapon() {
    kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get();
    return pw ? pw->current() : nullptr;
}

// The routine runs on the player, not on this component, so destroying the enemy does not cut the
// effect short.
void bulletTime(float seconds) {
    if (kit::FPSPlayer* p = findPlayerComponent()) p->startRoutine(p->ActivateBulletTime(seconds));
}
}  // namespace

float CharacterDamage::roundSpread(float drawn) {
    // Under the default rounding mode 94.5 gives 94 and 95.5 gives 96; a draw of 0.5 or less gives
    // 0, a hit without damage.
    return std::nearbyint(drawn);
}

bool CharacterDamage::ApplyDamage(const kit::DamageInfo& hit) {
    float damage = hit.amount;
    eng::Transform* attacker = hit.attacker;
    const bool isPlayer = hit.isPlayer;
    const bool isExplosion = hit.isExplosion;
    // A NaN would fail the test hitPoints - d > 0 further down and so kill the enemy outright.
    if (!std::isfinite(damage)) {
        eng::log::warning("CharacterDamage: ignored a non-finite damage");
        return false;
    }
    // The accurate-fire streak compares with the target before this hit makes itself the target.
    const bool sameTarget = LastDataManager::playerAmiTarget.get() == gameObject();
    EnemyBase* eb = enemyBase.get();
    if (eb) eb->BeAttack();
    // BeAttack has already run at this point, even for a body; everything below needs a living
    // enemy.
    if (hitPoints <= 0 || deathHandled_) return false;
    kit::AI* ai = AIComponent.get();

    // The AI turns on an attacker once it is badly hurt.
    if (ai && !ai->damaged && !ai->huntPlayer && initialHitPoints > 0 &&
        hitPoints / initialHitPoints < kReactShare && attacker && !isExplosion) {
        // The share is measured before this hit counts: with 100 initial hit points, a hit from 70
        // to 60 does not pass the test, but the next one does, as 0.60 is below 0.65.
        if (isPlayer) {
            if (!ai->ignoreFriendlyFire) {
                ai->TargetPlayer(0.25f);
                // This function sets the flag only for the player, so hits from another faction
                // can redirect the AI again.
                ai->damaged = true;
            }
        } else if (auto* other = attacker->owner()->getComponentInParent<kit::AI>();
                   other && other->factionNum != ai->factionNum) {
            ai->TargetObject(attacker->owner());
        }
    }

    const bool climb = LastDataManager::gameMode == GameMode::CLIMB;
    if (climb) {
        const ClimbRules::Keep keep = climbKeep();
        // A streak goes on while the same enemy is hit; a new target starts it again.
        repeatNum = sameTarget ? repeatNum + keep.accurate : keep.accurate;
        // With keep.accurate at 2, three hits in a row on this enemy add 2, 4 and 6.
        damage += repeatNum;
    }

    // A damage of 100 draws from 90 to 110; the rounded result serves the healing, the hit points
    // and the damage text alike.
    const float d = roundSpread(eng::Random::range(0.9f * damage, 1.1f * damage));

    if (climb && !isExplosion)
        if (kit::FPSPlayer* p = findPlayerComponent())
            p->HealPlayer(d * climbKeep().stealLife, false, 0, 0);

    if (hitPoints - d > 0) {
        kit::WeaponBehavior* w = playerWeapon();
        bool backstab =
            ai && ai->playerIsBehind() && w && (w->meleeSwingDelay > 0 || w->meleeActive) && isPlayer;
        if (backstab) {
            // The factor applies only after the plain damage was found survivable. With 100 hit
            // points and d = 10 this leaves 100 - 320 = -220, and the checks below treat anything
            // not above 0 as death.
            hitPoints -= kBackstabFactor * d;
            if (sloMoBackstab) bulletTime(sloMoBackstabTime);
        } else {
            hitPoints -= d;
        }
    } else {
        hitPoints = 0;
    }

    if (eb) eb->ShowDamageText(d, hit.amplified);

    // Stored before the death branch because Die and PushRoutine read these fields, the latter
    // after this call has returned.
    attackerPos2 = hit.attackerPos;
    attackDir2 = hit.direction;
    explosionCheck = isExplosion;
    if (ai) ai->onAttacked();

    // Only a survived hit can start a revive; a blow that takes the hit points to 0 skips the
    // threshold and goes on to death.
    if (hitPoints > 0 && hitPoints <= reviveHitPoint && eb && eb->CanStartRevive()) {
        eb->ChangeState(EnemyState::REVIVE);
        return false;
    }
    if (hitPoints > 0) return false;

    // Death, once.
    deathHandled_ = true;
    if (eb) eb->ChangeState(EnemyState::DIE);
    onDie.raise(EnemyDeath{gameObject(), eb, hit.headShot && !isExplosion, isExplosion});
    if (ai) ai->StopVoice();
    // The test for a chance above 0 matters because a draw of exactly 0 would otherwise pass the
    // <= comparison.
    if (isPlayer && sloMoDeathChance > 0 && eng::Random::value() <= sloMoDeathChance)
        bulletTime(sloMoDeathTime);

    if (bodies.size() < 2)
        Die();
    else if (!ragdollActive)
        RagDollDie(hit.hitBody, hit.force);
    return true;
}

void CharacterDamage::receiveDamage(const kit::DamageInfo& info) {
    ApplyDamage(info);
}

// Shared by both kinds of death. It stops the AI's routines, not this component's, and disables
// only the colliders on the enemy's own object, so those on child limbs stay active.
void CharacterDamage::stopBody() {
    eng::SceneObject* o = gameObject();
    if (kit::AI* ai = AIComponent.get()) {
        ai->unregister();
        ai->stopAllRoutines();
    }
    if (auto* agent = o->getComponent<eng::NavMeshAgent>()) agent->setEnabled(false);
    if (auto* npc = o->getComponent<NPCAttack>()) {
        npc->hideMuzzleFlash();
        npc->setEnabled(false);
    }
    // The standing capsule goes with the life; the limbs take over as the body.
    for (auto* c : o->getComponents<eng::Collider>()) c->setEnabled(false);
}

void CharacterDamage::RagDollDie(eng::Rigidbody* hitBody, float bodyForce) {
    (void)bodyForce;
    eng::log::info("dieSound Play");
    if (dieSound) {
        eng::Vector3 at = transform().position();
        // Playing the sound at the camera keeps a distant death as loud as a near one; the body's
        // position serves only without a main camera.
        if (eng::Camera* cam = eng::Camera::main()) at = cam->transform().position();
        eng::AudioSource::playClipAtPoint(dieSound, at, 1.0f);
    }
    stopBody();
    eng::Animator* anim = enemyBase && enemyBase->animator ? enemyBase->animator.get() : nullptr;
    if (kit::AI* ai = AIComponent.get(); !anim && ai) anim = ai->AnimatorComponent.get();
    // A running animator would keep overwriting the limbs' poses and fight the ragdoll.
    if (anim) anim->setEnabled(false);
    // onFrame sees this flag and releases the limbs; ApplyDamage checks it so that a second
    // ragdoll is not started.
    ragdollActive = true;
    if (kit::AI* ai = AIComponent.get()) ai->setEnabled(false);
    startRoutine(PushRoutine(eng::Ref<eng::Rigidbody>(hitBody)));
    if (RemoveBody* rb = RemoveBodyComponent.get()) {
        // Written before the component is enabled, so the stay time is in place when it switches
        // on.
        rb->bodyStayTime = bodyStayTime;
        rb->setEnabled(removeBody);
    }
}

eng::Routine CharacterDamage::PushRoutine(eng::Ref<eng::Rigidbody> hitBody) {
    float force = attackForce;
    // Read before the wait, so changing weapons meanwhile does not alter the push; attackForce is
    // the fallback when there is no weapon.
    if (kit::WeaponBehavior* w = playerWeapon()) force = w->force;
    // Gives onFrame time to release the limbs, since an impulse does not move a kinematic body.
    // hitBody is held as a Ref because its object may be destroyed during the wait.
    co_await eng::waitSeconds(0.02f);
    if (explosionCheck) {
        // Lowering the origin tilts the push upward: a blast 2.5 units away at the body's own
        // height sends it off at 45 degrees.
        eng::Vector3 from = attackerPos2 - eng::Vector3{0, 2.5f, 0};
        eng::Vector3 dir = (transform().position() - from).normalized();
        for (auto& b : bodies)
            if (eng::Rigidbody* rb = b.get())
                rb->addForce(dir * eng::Random::range(2.5f, 4.5f), eng::ForceMode::Impulse);
    } else {
        attackForce = force;
        if (eng::Rigidbody* rb = hitBody.get()) rb->addForce(attackDir2 * force, eng::ForceMode::Impulse);
    }
}

void CharacterDamage::Die() {
    eng::SceneObject* o = gameObject();
    if (dieSound) eng::AudioSource::playClipAtPoint(dieSound, transform().position(), 1.0f);
    stopBody();
    eng::SceneObject* tpl = deadReplacement.get();
    if (!tpl) {
        // No corpse to swap in: the body stays where it fell until removed.
        if (RemoveBody* rb = RemoveBodyComponent.get()) {
            rb->bodyStayTime = bodyStayTime;
            rb->setEnabled(removeBody);
        }
        return;
    }
    // Detached first, because destroying the enemy at the end would take these objects with it.
    for (auto* rb : o->getComponentsInChildren<eng::Rigidbody>(true))
        if (rb->gameObject()->compareTag("Usable")) rb->gameObject()->transform().setParent(nullptr, true);
    eng::SceneObject* corpse =
        eng::SceneObject::instantiate(tpl, transform().position(), transform().rotation());
    dead = corpse;
    // The corpse takes the pose of each part by name.
    std::vector<eng::SceneObject*> stack{o};
    // A parent is handled before its children, as moving a parent later would shift the limbs
    // already placed. The root is skipped since instantiate has placed it, and a part without a
    // namesake keeps the template's pose.
    while (!stack.empty()) {
        eng::SceneObject* s = stack.back();
        stack.pop_back();
        if (s != o)
            if (eng::SceneObject* c = corpse->findChild(s->name()))
                c->transform().setPositionAndRotation(s->transform().position(), s->transform().rotation());
        for (auto& ch : s->children()) stack.push_back(ch.get());
    }
    // Keeps the corpse from blocking or shoving the player's capsule.
    if (kit::FPSPlayer* p = findPlayerComponent())
        if (auto* capsule = p->gameObject()->getComponent<eng::Collider>())
            for (auto* c : corpse->getComponentsInChildren<eng::Collider>(true))
                eng::Physics::ignoreCollision(*c, *capsule);
    std::vector<eng::Rigidbody*> parts = corpse->getComponentsInChildren<eng::Rigidbody>(true);
    // The shot is cast again because the body part it first struck belongs to the object being
    // replaced. A part struck now takes the push, otherwise a blast pushes all parts, and failing
    // both only "Chest" is pushed.
    auto hit = eng::Physics::sphereCast(attackerPos2, 0.2f, attackDir2, 750.0f, raymask);
    if (hit && hit->rigidbody && attackDir2.x != 0) {
        hit->rigidbody->addForce(attackDir2 * 10.0f, eng::ForceMode::Impulse);
    } else if (explosionCheck) {
        eng::Vector3 from = attackerPos2 - eng::Vector3{0, 2.5f, 0};
        for (auto* rb : parts)
            rb->addForce((rb->position() - from).normalized() * eng::Random::range(4.5f, 7.5f),
                         eng::ForceMode::Impulse);
    } else {
        for (auto* rb : parts)
            if (rb->gameObject()->name() == "Chest")
                rb->addForce((rb->position() - attackerPos2).normalized() * 10.0f, eng::ForceMode::Impulse);
    }
    if (auto* rb = corpse->getComponent<RemoveBody>()) rb->bodyStayTime = bodyStayTime;
    // With notParent set and a parent present, destroying the parent removes the enemy along with
    // it.
    if (notParent && o->parent())
        o->parent()->destroy();
    else
        o->destroy();
}

eng::Routine CharacterDamage::SpawnRoutine() {
    // After the population controller has scaled the hit points (same frame).
    co_await eng::endOfFrame();
    initialHitPoints = hitPoints;
    // A spawn with 2000 hit points and a draw of 0.12 gives a threshold of 240; one with 500 gets
    // at most 75, which the next line raises to 100.
    reviveHitPoint = eng::Random::range(0.10f, 0.15f) * hitPoints;
    if (reviveHitPoint < 100) reviveHitPoint = 100;
}

void CharacterDamage::onEnable() {
    eng::SceneObject* o = gameObject();
    // Clearing both flags lets an object that is enabled again take damage and have its living
    // state applied once more.
    deathHandled_ = false;
    aliveApplied_ = false;
    if (!RemoveBodyComponent) RemoveBodyComponent = o->getComponent<RemoveBody>();
    // Held off while the enemy lives; the death paths switch it on.
    if (RemoveBody* rb = RemoveBodyComponent.get(); rb && removeBody) rb->setEnabled(false);
    if (!AIComponent) AIComponent = o->getComponent<kit::AI>();
    // Only NORMAL takes the hit points from the map; in other modes the field keeps its value.
    // This precedes SpawnRoutine, which derives its thresholds from the result.
    if (LastDataManager::gameMode == GameMode::NORMAL)
        if (battleM* bm = battleM::instance.get(); bm && bm->hasMap)
            hitPoints = static_cast<float>(bm->mapCurrent.enemyHP);
    // Rebuilt from scratch to avoid duplicates on a second enable; the count decides between
    // ragdoll and corpse in ApplyDamage.
    bodies.clear();
    for (auto* rb : o->getComponentsInChildren<eng::Rigidbody>(true)) bodies.emplace_back(rb);
    if (!enemyBase) enemyBase = o->getComponent<EnemyBase>();
    startRoutine(SpawnRoutine());
}

void CharacterDamage::onFrame() {
    if (bodies.size() < 2) return;
    // Each state is applied once: most frames have nothing to do.
    if (ragdollActive ? ragdollState : aliveApplied_) return;
    eng::SceneObject* o = gameObject();
    auto* ragdoll = o->getComponent<eng::Ragdoll>();
    kit::AI* ai = AIComponent.get();
    if (!ragdollActive) {
        aliveApplied_ = true;
        if (ragdoll && ragdoll->built()) {
            ragdoll->setActive(false);
        } else {
            // Kinematic limbs follow the animation instead of falling under physics.
            for (auto& b : bodies)
                if (eng::Rigidbody* rb = b.get()) rb->setKinematic(true);
        }
        if (ai && ai->AnimatorComponent) ai->AnimatorComponent->setEnabled(true);
        return;
    }
    ragdollState = true;
    if (ai) {
        if (ai->AnimatorComponent) ai->AnimatorComponent->setEnabled(false);
        ai->ignorePlayerCollisions();
    }
    if (ragdoll) {
        // The ragdoll is built only when a death first needs it, then activated.
        if (!ragdoll->built()) ragdoll->build();
        ragdoll->setActive(true);
    } else {
        for (auto& b : bodies)
            if (eng::Rigidbody* rb = b.get()) rb->setKinematic(false);
    }
}

// onEnable looks up only empty references, so one left pointing at the original would stay and
// send this clone's damage effects there.
void CharacterDamage::onCloned(const eng::CloneMap& map) {
    map.remap(AIComponent);
    map.remap(RemoveBodyComponent);
    map.remap(bodies);
    map.remap(enemyBase);
}

void CharacterDamage::inspect(eng::Inspector& in) {
    in("hitPoints", hitPoints);
    in.readOnly("initialHitPoints", initialHitPoints);
    in.readOnly("reviveHitPoint", reviveHitPoint);
    in.readOnly("ragdollActive", ragdollActive);
    // The label "dead" shows the death flag, not the corpse reference of the same name.
    in.readOnly("dead", deathHandled_);
    in("removeBody", removeBody);
    in("bodyStayTime", bodyStayTime);
    in.readOnly("repeatNum", repeatNum);
    in.readOnly("onDieListeners", onDie.listenerCount());
}

}  // namespace game
