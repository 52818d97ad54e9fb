#pragma once
// Calls from the battle, the enemies and the player's damage into parts of
// the game that are built separately and may be absent: the results screen,
// the revive offer, the status panels, the HUD, the minimap, music, drops,
// floating damage numbers, the Climb controller and its additions. Each slot
// is empty until its owner fills it; an empty slot does nothing (queries
// answer their stated default). Owners fill a slot through their own static
// weak handle, so a destroyed owner is never called:
//
//   game::battle_hooks::results::enter = [](bool win) {
//       if (auto* s = settlement::instance.get()) s->enter(win);
//   };
#include <functional>
#include <string>

#include "engine/core/math.h"

namespace eng {
class SceneObject;
}

namespace game {
struct MapInfo;
}

namespace game::battle_hooks {

// Results screen.
namespace results {
inline std::function<void(int gold)> rewardText;          // the reward label
inline std::function<void(int gold)> rewardGold;          // the gold a rewarded video doubles
inline std::function<void(int headShots)> headShotText;   // the head-shot label
inline std::function<void(const std::string&)> killText;  // "killed/total"
inline std::function<void(bool isWin)> enter;             // opens the screen
}  // namespace results

// Revive offer.
namespace revive {
inline std::function<bool()> used;          // the revive was used in this battle (absent: true)
inline std::function<bool()> hasExtraLife;  // an extra life is left (absent: false)
inline std::function<void()> enter;         // opens the offer
}  // namespace revive

// Status panels: enemy counter, bullet counter, health bar, countdown, minimap.
namespace status {
inline std::function<void(int killed, int total)> enemyCounter;
inline std::function<void()> hideBulletCounter;
inline std::function<void(float value)> resetHealthBar;
inline std::function<void(float hitPointsBefore, float damage)> heart;  // hit effect on the health bar
inline std::function<void(int hitPoints, int maximum)> setHp;
inline std::function<void(const MapInfo&)> timerEnter;
inline std::function<void()> timerStop;
inline std::function<void()> minimapEnter;
inline std::function<void()> minimapFree;
inline std::function<void()> minimapRefreshEnemies;
}  // namespace status

// Battle HUD.
namespace hud {
inline std::function<void()> enterGame;
inline std::function<void()> seccess;    // releases the fire inputs, hides the head-shot mark
inline std::function<void()> headShoot;  // announces a head-shot kill
}  // namespace hud

// Music and sounds.
namespace music {
inline std::function<void()> enterBattle;
inline std::function<void()> leaveBattle;
inline std::function<void()> letsGo;  // start-of-battle call
inline std::function<void()> danger;  // boss level start
inline std::function<void()> win;
inline std::function<void()> death;
}  // namespace music

// Scene set-up of a battle: sky and lightmaps, the loading panel, weapon loadout, Climb banner.
namespace scene {
inline std::function<void(int lastMap)> applyLook;
inline std::function<void()> loadingDone;
inline std::function<void()> loadoutEnterBattle;
inline std::function<void()> hideTopFloorBanner;
}  // namespace scene

// Drops: generates a pickup of a drop kind (0, 1, 2) at a point.
namespace drops {
inline std::function<void(int kind, const eng::Vector3& position)> generate;
}

// Floating damage numbers: starts a taken "HPText" object with the damage.
namespace numbers {
inline std::function<void(eng::SceneObject* text, float damage, bool headShot)> start;
}

// Game-services leaderboards.
namespace leaderboards {
inline std::function<void(int total)> postHeadShots;
inline std::function<void(int total)> postKills;
}  // namespace leaderboards

// Climb mode: the run controller, the population controller, the additions and buffs.
namespace climb {
inline std::function<void()> initOverture;
inline std::function<void()> lose;
inline std::function<bool()> bornAttack;  // enemies start chasing (absent: false)
inline std::function<void(eng::SceneObject* enemy)> enemyDead;

// The run's addition totals the damage rules read (all 0 outside a run).
struct Keep {
    float accurate = 0;             // bonus per successive hit on the same enemy
    float stealLife = 0;            // share of dealt damage healed
    float damage = 0;               // weapon damage bonus
    float critical = 0;             // critical-hit damage bonus
    float criticalProbability = 0;  // chance of a critical hit
    float defencePercentage = 0;    // damage taken is divided by (1 + this)
};
inline std::function<Keep()> keep;
inline std::function<bool()> buffHeadShoot;  // the head-shot buff is running (absent: false)
}  // namespace climb

// Queries with their defaults when the slot is empty.
inline bool reviveUsed() {
    return revive::used ? revive::used() : true;
}
inline bool reviveHasExtraLife() {
    return revive::hasExtraLife ? revive::hasExtraLife() : false;
}
inline bool climbBornAttack() {
    return climb::bornAttack ? climb::bornAttack() : false;
}
inline climb::Keep climbKeep() {
    return climb::keep ? climb::keep() : climb::Keep{};
}
inline bool climbBuffHeadShoot() {
    return climb::buffHeadShoot ? climb::buffHeadShoot() : false;
}

// Calls a slot when it is filled.
template <class F, class... A>
void call(const F& slot, A&&... args) {
    if (slot) slot(std::forward<A>(args)...);
}

// Empties every slot (tests, a restart of the runner).
void clearAll();

}  // namespace game::battle_hooks
