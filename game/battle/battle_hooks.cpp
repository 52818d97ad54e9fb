/*
 * Resets the whole hook table to its unfilled state, after which call() skips each slot and the
 * query helpers return their defaults.
 */
#include "game/battle/battle_hooks.h"

namespace game::battle_hooks {

// The slots are inline variables, one object shared by the whole program, so clearing them here
// clears them for each includer. Afterwards reviveUsed() answers true and climbKeep() returns
// zeros until an owner fills its slot again. A slot added to the header needs its own line here,
// or its old callback survives the reset.
void clearAll() {
    results::rewardText = nullptr;
    results::rewardGold = nullptr;
    results::headShotText = nullptr;
    results::killText = nullptr;
    results::enter = nullptr;
    revive::used = nullptr;
    revive::hasExtraLife = nullptr;
    revive::enter = nullptr;
    status::enemyCounter = nullptr;
    status::hideBulletCounter = nullptr;
    status::resetHealthBar = nullptr;
    status::heart = nullptr;
    status::setHp = nullptr;
    status::timerEnter = nullptr;
    status::timerStop = nullptr;
    status::minimapEnter = nullptr;
    status::minimapFree = nullptr;
    status::minimapRefreshEnemies = nullptr;
    hud::enterGame = nullptr;
    hud::seccess = nullptr;
    hud::headShoot = nullptr;
    music::enterBattle = nullptr;
    music::leaveBattle = nullptr;
    music::letsGo = nullptr;
    music::danger = nullptr;
    music::win = nullptr;
    music::death = nullptr;
    scene::applyLook = nullptr;
    scene::loadingDone = nullptr;
    scene::loadoutEnterBattle = nullptr;
    scene::hideTopFloorBanner = nullptr;
    drops::generate = nullptr;
    numbers::start = nullptr;
    leaderboards::postHeadShots = nullptr;
    leaderboards::postKills = nullptr;
    climb::initOverture = nullptr;
    climb::lose = nullptr;
    climb::bornAttack = nullptr;
    climb::enemyDead = nullptr;
    climb::keep = nullptr;
    climb::buffHeadShoot = nullptr;
}

}  // namespace game::battle_hooks
