#include "game/enemies/location_damage.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "game/battle/battle_hooks.h"
#include "game/battle/battle_m.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"
#include "kit/npc_ai.h"

namespace game {

void LocationDamage::onCreate() {
    if (!AIComponent) AIComponent = gameObject()->getComponentInParent<kit::AI>();
    if (!thisRigidBody) thisRigidBody = gameObject()->getComponentInParent<eng::Rigidbody>();
}

void LocationDamage::onEnable() {
    headShotState = false;
}

void LocationDamage::ApplyDamage(float damage, const eng::Vector3& attackDir, const eng::Vector3& attackerPos,
                                 eng::Transform* attacker, bool isPlayer, bool isExplosion) {
    kit::AI* ai = AIComponent.get();
    CharacterDamage* cd = ai ? ai->gameObject()->getComponent<CharacterDamage>() : nullptr;
    if (!cd) {
        eng::log::warning(
            "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script "
            "component, "
            "please set reference in inspector.");
        return;
    }
    eng::Rigidbody* body = thisRigidBody.get();
    if (!isPlayer) {
        cd->ApplyDamage(damage, attackDir, attackerPos, attacker, false, isExplosion, body, damageForce,
                        false);
        return;
    }
    float m = damageMultiplier;
    if (battle_hooks::climbBuffHeadShoot()) {
        m = eng::Random::range(0.0f, 5.0f);
        toolMultiplier = m;
    }
    bool killed = cd->ApplyDamage(damage * m, attackDir, attackerPos, attacker, true, isExplosion, body,
                                  damageForce, m > 1);
    // Only the hit that took the enemy down counts as a head-shot kill.
    if (!headShot || headShotState || !killed || isExplosion) return;
    battle_hooks::call(battle_hooks::hud::headShoot);
    eng::AudioSource::playClipAtPoint(headShot, transform().position(), 1.0f);
    if (sloMoKillChance > 0 && eng::Random::value() <= sloMoKillChance)
        if (kit::FPSPlayer* p = findPlayerComponent()) p->startRoutine(p->ActivateBulletTime(sloMoTime));
    headShotState = true;
    if (battleM* bm = battleM::instance.get()) ++bm->headShootCount;
    ++LastDataManager::lastAddHistoryHeadShootNum;
}

void LocationDamage::onCloned(const eng::CloneMap& map) {
    map.remap(AIComponent);
    map.remap(thisRigidBody);
}

void LocationDamage::inspect(eng::Inspector& in) {
    in("damageMultiplier", damageMultiplier);
    in("damageForce", damageForce);
    in.readOnly("isHead", static_cast<bool>(headShot));
    in.readOnly("headShotState", headShotState);
    in.readOnly("toolMultiplier", toolMultiplier);
}

}  // namespace game
