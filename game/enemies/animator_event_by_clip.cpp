/*
 * Looks up the enemy, its attack component and the player, then forwards clip events to the
 * enemy's side. Each event repeats the lookup, which fills only empty references, so a part
 * missing at start can still be found later.
 */
#include "game/enemies/animator_event_by_clip.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "game/enemies/enemy.h"
#include "game/enemies/gun_base.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"

namespace game {

VS_METHOD(AnimatorEventByClip, ShootEnd);
VS_METHOD(AnimatorEventByClip, ReloadEnd);

void AnimatorEventByClip::findParts() {
    eng::SceneObject* parent = gameObject()->parent();
    if (parent) {
        if (!npcAttack) npcAttack = parent->getComponent<NPCAttack>();
        if (!enemyScr) enemyScr = parent->getComponent<Enemy>();
    }
    if (!playerScr) playerScr = findPlayerComponent();
}

void AnimatorEventByClip::onStart() {
    findParts();
}

void AnimatorEventByClip::ShootEnd() {
    findParts();
    Enemy* e = enemyScr.get();
    // An empty magazine stops here, so neither Shoot nor Fire runs; with one bullet left, both
    // can.
    if (!e || !e->gun || e->gun->GetBulletCurrent() <= 0) return;
    e->gun->Shoot();
    if (NPCAttack* a = npcAttack.get()) a->Fire();
}

void AnimatorEventByClip::ReloadEnd() {
    findParts();
    if (Enemy* e = enemyScr.get()) e->ReloadOver();
}

}  // namespace game
