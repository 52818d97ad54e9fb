/*
 * Finds the boss's attack and state components on the parent object, then turns three clip events
 * into the same guarded shot. The lookup runs at start and again on an event while the attack
 * component is still missing.
 */
#include "game/enemies/animator_event_by_boss.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "game/enemies/enemy_boss.h"
#include "game/enemies/npc_attack.h"

namespace game {

VS_METHOD(AnimatorEventByBoss, ShootEnd);
VS_METHOD(AnimatorEventByBoss, ShootLeft);
VS_METHOD(AnimatorEventByBoss, ShootRight);

void AnimatorEventByBoss::onStart() {
    if (eng::SceneObject* parent = gameObject()->parent()) {
        if (!npcAttack) npcAttack = parent->getComponent<NPCAttack>();
        if (!bossScr) bossScr = parent->getComponent<EnemyBoss>();
    }
}

void AnimatorEventByBoss::fire() {
    if (!npcAttack) onStart();
    // Read after the retry above, because onStart can fill both references; a missing or dying
    // boss fires nothing.
    EnemyBoss* b = bossScr.get();
    if (NPCAttack* a = npcAttack.get(); a && b && !b->dying()) a->Fire();
}

void AnimatorEventByBoss::ShootEnd() {
    fire();
}
void AnimatorEventByBoss::ShootLeft() {
    fire();
}
void AnimatorEventByBoss::ShootRight() {
    fire();
}

void AnimatorEventByBoss::onCloned(const eng::CloneMap& map) {
    map.remap(npcAttack);
    map.remap(bossScr);
}

}  // namespace game
