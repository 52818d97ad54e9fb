#include "game/enemies/location_damage.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "game/battle/climb_rules.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/player_ref.h"
#include "game/player/battle_ui.h"
#include "game/player/hit_marker.h"
#include "kit/damage_receiver.h"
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

void LocationDamage::ApplyDamage(const kit::DamageInfo& hit) {
    kit::AI* ai = AIComponent.get();
    CharacterDamage* cd = ai ? ai->gameObject()->getComponent<CharacterDamage>() : nullptr;
    if (!cd) {
        eng::log::warning(
            "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script "
            "component, "
            "please set reference in inspector.");
        return;
    }
    kit::DamageInfo part = hit;
    part.hitBody = thisRigidBody.get();
    part.force = damageForce;
    part.headShot = false;
    part.amplified = false;
    if (!hit.isPlayer) {
        cd->ApplyDamage(part);
        return;
    }
    float m = damageMultiplier;
    if (climbHeadShotBuff()) {
        m = eng::Random::range(0.0f, 5.0f);
        toolMultiplier = m;
    }
    part.amount = hit.amount * m;
    part.amplified = m > 1;
    // Only the hit that takes the enemy down counts as a head-shot kill (the
    // battle books it from the death).
    part.headShot = head() && !headShotState && !hit.isExplosion;
    const bool wasDead = cd->isDead();
    const bool killed = cd->ApplyDamage(part);
    // The player sees the shot land (not on a body already down, not for a blast).
    if (HitMarker* marker = HitMarker::instance.get(); marker && !wasDead && !hit.isExplosion)
        marker->show(killed ? HitKind::Kill : head() ? HitKind::Head : HitKind::Hit);
    if (!killed || !part.headShot) return;
    if (battleUI* hud = battleUI::instance.get()) hud->HeadShoot();
    if (headShot) eng::AudioSource::playClipAtPoint(headShot, transform().position(), 1.0f);
    if (sloMoKillChance > 0 && eng::Random::value() <= sloMoKillChance)
        if (kit::FPSPlayer* p = findPlayerComponent()) p->startRoutine(p->ActivateBulletTime(sloMoTime));
    headShotState = true;
}

void LocationDamage::onCloned(const eng::CloneMap& map) {
    map.remap(AIComponent);
    map.remap(thisRigidBody);
}

void LocationDamage::inspect(eng::Inspector& in) {
    in("damageMultiplier", damageMultiplier);
    in("damageForce", damageForce);
    in("isHead", isHead);
    in.readOnly("headShotState", headShotState);
    in.readOnly("toolMultiplier", toolMultiplier);
}

}  // namespace game
