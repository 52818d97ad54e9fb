/*
 * Fills three stateless hooks on the kit's weapon code: one scales and randomly boosts a shot's
 * damage in Climb mode, one builds a damage record and hands it to the enemy components on the
 * object hit, and one passes a ray's hit to hitIsEnemyTarget.
 */
#include "game/enemies/weapon_hits.h"

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "game/battle/climb_rules.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/location_damage.h"
#include "kit/damage_receiver.h"
#include "kit/kit_layers.h"
#include "kit/npc_ai.h"
#include "kit/weapon_behavior.h"

namespace game {

bool hitIsEnemyTarget(const eng::RaycastHit& hit) {
    eng::SceneObject* o = hit.sceneObject;
    if (!o) return false;
    if (o->layer() == kit::layers::Enemy) return o->getComponentInParent<CharacterDamage>() != nullptr;
    if (o->layer() == kit::layers::Default) {
        // On the default layer the receiver itself decides, so a plain wall, having no receiver,
        // gives false.
        kit::DamageReceiver* r = kit::findDamageReceiver(o);
        return r && r->isEnemyTarget();
    }
    return false;
}

void installWeaponHitRules() {
    auto& h = kit::WeaponBehavior::hooks();
    h.adjustDamage = [](kit::WeaponBehavior& w, const eng::RaycastHit&) {
        if (LastDataManager::gameMode != GameMode::CLIMB) return;
        const ClimbRules::Keep keep = climbKeep();
        bool awp = w.gameObject()->name() == "newawp";
        // The damage is scaled in place. With keep.damage at 0.5, 100 becomes 200 for "newawp" (1
        // + 2 * 0.5) and 150 for another weapon; a critical hit then multiplies that result again.
        w.damageAmt *= awp ? 1 + 2 * keep.damage : 1 + keep.damage;
        w.bCritical = eng::Random::value() <= keep.criticalProbability;
        if (w.bCritical) w.damageAmt *= 1 + keep.critical;
    };
    h.dispatchHit = [](kit::WeaponBehavior& w, const eng::RaycastHit& hit, const eng::Vector3& direction) {
        eng::SceneObject* o = hit.sceneObject;
        if (!o || o->layer() != kit::layers::Enemy) return false;  // the kit hands other hits to their receivers
        kit::DamageInfo shot;
        shot.amount = w.damageAmt;
        shot.direction = direction;
        shot.attackerPos = w.aimTransform().position();
        shot.point = hit.point;
        shot.attacker = &w.transform();
        shot.isPlayer = true;
        if (auto* cd = o->getComponent<CharacterDamage>();
            cd && cd->AIComponent && cd->AIComponent->enabled())
            cd->ApplyDamage(shot);
        // LocationDamage gets the shot without the enabled-AI condition that CharacterDamage has.
        if (auto* ld = o->getComponent<LocationDamage>()) ld->ApplyDamage(shot);
        return true;
    };
    h.hitObjectEnemy = [](const kit::WeaponBehavior&, const eng::RaycastHit& hit, const eng::Vector3&, bool) {
        return hitIsEnemyTarget(hit);
    };
}

}  // namespace game
