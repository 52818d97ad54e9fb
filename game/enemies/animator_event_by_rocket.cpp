/*
 * Turns clip events into a pooled rocket launch or the end of a reload. Each event first refills
 * missing references, and a launch needs a living soldier, a loaded gun, the player and the pools.
 */
#include "game/enemies/animator_event_by_rocket.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "game/battle/pool_behaviour.h"
#include "game/enemies/enemy_rocket.h"
#include "game/enemies/gun_base.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"

namespace game {

VS_METHOD(AnimatorEventByRocket, ShootRocket);
VS_METHOD(AnimatorEventByRocket, ReloadEnd);

void AnimatorEventByRocket::findParts() {
    if (eng::SceneObject* parent = gameObject()->parent()) {
        if (!npcAttack) npcAttack = parent->getComponent<NPCAttack>();
        if (!enemyScr) enemyScr = parent->getComponent<EnemyRocket>();
    }
    if (!playerScr) playerScr = findPlayerComponent();
}

void AnimatorEventByRocket::onStart() {
    findParts();
}

void AnimatorEventByRocket::ShootRocket() {
    findParts();
    EnemyRocket* e = enemyScr.get();
    kit::FPSPlayer* p = playerScr.get();
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    // Every condition is tested before Shoot, so Shoot never runs without the AddRocket call that
    // follows it.
    if (!e || e->dying() || !e->gun || e->gun->GetBulletCurrent() <= 0 || !p || !pools) return;
    // Without a launch point the rocket starts at the soldier's own object.
    eng::SceneObject* from = e->rocketPoint ? e->rocketPoint.get() : e->gameObject();
    e->gun->Shoot();
    pools->AddRocket(from->transform().position(), &from->transform(), &p->transform(), e);
}

void AnimatorEventByRocket::ReloadEnd() {
    findParts();
    if (EnemyRocket* e = enemyScr.get()) e->ReloadOver();
}

// findParts keeps references that are already set, so a clone still holding the original's parts
// would go on driving the original.
void AnimatorEventByRocket::onCloned(const eng::CloneMap& map) {
    map.remap(npcAttack);
    map.remap(enemyScr);
}

}  // namespace game
