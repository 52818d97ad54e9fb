/*
 * Replaces the melee reach with a 15-unit throwing range and makes both attack states run one
 * standing throw.
 */
#include "game/enemies/enemy_zombie_ranged.h"

namespace game {

void EnemyZombieRanged::Init() {
    EnemyZombie::Init();
    toAttackRangedDis = 15;
}

EnemyState EnemyZombieRanged::engageState() const {
    // At 18 units a sighting starts a charge; at exactly 15 it starts the throw.
    return toPlayerDis > toAttackRangedDis ? EnemyState::TRACE : EnemyState::FIREMOVE;
}

void EnemyZombieRanged::throwAtPlayer() {
    if (entering()) {
        stopAgent();
        setAniState(8);
        deltaTime = 0;
        preState = state;
    }
    if (CanSeePlayer(upTo(toAttackRangedDis)) && toPlayerDis <= toAttackRangedDis) {
        LookAtPlayer();
    } else {
        preState = state;
        ChangeState(EnemyState::TRACE);
    }
}

}  // namespace game
