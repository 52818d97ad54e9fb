/*
 * Sets the rocket soldier's ranges, hangs its shot and reload callbacks on the animation clips and
 * runs its standing fire state. FireState aims and picks the next state, while the moment of
 * launch comes from the clip event.
 */
#include "game/enemies/enemy_rocket.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"

namespace game {

void EnemyRocket::Init() {
    Enemy::Init();
    state = EnemyState::IDLE;
    if (kit::FPSPlayer* p = findPlayerComponent()) playerObj = p->gameObject();
    toPlayerDis = 1000;
    toFindDis = 27;
    toAttackDis = 20;
    toAttackRangedDis = 20;
    InitAniEvent();
    InitDress();
}

void EnemyRocket::InitAniEvent() {
    eng::Animator* a = animator.get();
    if (!a || !a->controller()) return;
    clips = a->controller()->clips();
    for (auto& clip : clips) {
        // Clips that already have events are skipped, so a second run over the same clips can't
        // double the shots.
        if (!clip || !clip->events().empty()) continue;
        if (clip->name() == "AimFire_RPG") clip->addEvent(0.25f * clip->length(), "ShootRocket");
        if (clip->name() == "Reload_RPG") clip->addEvent(clip->length(), "ReloadEnd");
    }
}

void EnemyRocket::FireState() {
    // Tested before the entry block, so an empty launcher goes to RELOAD without starting the fire
    // animation.
    if (magazineEmpty()) {
        preState = state;
        ChangeState(EnemyState::RELOAD);
        return;
    }
    if (entering()) {
        setAniState(3);
        stopAgent();
        deltaTime = 0;
        preState = state;
    }
    if (CanSeePlayer(upTo(toAttackDis)) && toPlayerDis <= toAttackDis) {
        LookAtPlayer();
    } else {
        preState = state;
        ChangeState(EnemyState::TRACE);
    }
}

void EnemyRocket::onCloned(const eng::CloneMap& map) {
    Enemy::onCloned(map);
    map.remap(rocket);
    map.remap(rocketPoint);
}

}  // namespace game
