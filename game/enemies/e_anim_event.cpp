/*
 * Animation events become calls on the parent's attack and AI components. A shot fires, is charged
 * to the magazine and feeds a counter that periodically damages the player directly; a finished
 * reload returns control to the AI.
 */
#include "game/enemies/e_anim_event.h"

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"

namespace game {

VS_METHOD(eAnimEvent, shootEnd);
VS_METHOD(eAnimEvent, reloadEnd);

void eAnimEvent::findParts() {
    if (eng::SceneObject* parent = gameObject()->parent()) {
        if (!npcAttack) npcAttack = parent->getComponent<NPCAttack>();
        if (!m_enemyAi) m_enemyAi = parent->getComponent<enemyAI>();
    }
    if (!m_FPSPlayer) m_FPSPlayer = findPlayerComponent();
}

void eAnimEvent::onStart() {
    findParts();
}

void eAnimEvent::shootEnd() {
    // Only empty references are looked up, so a part that was absent at onStart can still be found
    // here.
    findParts();
    if (NPCAttack* a = npcAttack.get()) a->Fire();
    enemyAI* ai = m_enemyAi.get();
    // The shot counts off the magazine, so the attack turns to a reload after 30.
    if (ai) ai->ShootToReduceBullet();
    // From 8, eleven shots bring the counter to 96 and the twelfth to 104, past 100. Restarting at
    // 8 rather than 0 keeps the interval at twelve.
    fuzhuCount += mingzhonglv;
    if (fuzhuCount > 100) {
        fuzhuCount = mingzhonglv;
        if (kit::FPSPlayer* p = m_FPSPlayer.get(); p && ai)
            p->ApplyDamage(eng::Random::range(ai->minAp, ai->maxAp), nullptr, false);
    }
}

void eAnimEvent::reloadEnd() {
    findParts();
    if (enemyAI* ai = m_enemyAi.get()) {
        ai->enterAttack();
        ai->ReloadOver();
    }
}

void eAnimEvent::inspect(eng::Inspector& in) {
    in("fuzhuCount", fuzhuCount);
    in("mingzhonglv", mingzhonglv);
}

}  // namespace game
