#pragma once
// Calls from the results, revive and status screens into parts of the game
// built separately that may be absent: the home screen, the battle HUD and
// weapon loadout, analytics, the reward gun and Climb mode. Each slot is empty
// until its owner fills it (through its own static weak handle, so a
// destroyed owner is never called); an empty slot does nothing, or runs the
// stated fallback.
//
//   game::screen_hooks::home::startGame = [] { if (auto* h = homeUI::m_this.get()) h->startGame(); };
#include <functional>
#include <string>
#include <vector>

namespace eng {
class SceneObject;
}

namespace game::screen_hooks {

// Home screen.
namespace home {
// Starts the Normal battle of "Last_Level_Alliance" (empty: BattleFlow's own start).
inline std::function<void()> startGame;
// Shows the home screen after a battle (empty: BattleFlow loads the home scene).
inline std::function<void()> enter;
// Shows or hides the home screen's interface camera.
inline std::function<void(bool active)> setUiCameraActive;
}  // namespace home

// Battle HUD and weapon loadout.
namespace hud {
inline std::function<void(bool manualFireShown)> setAttackButtonState;
inline std::function<void()> hide;
inline std::function<void(int slot)> wrapGun;  // equips a weapon slot after a revive
}  // namespace hud

// Analytics: an event without parameters.
namespace analytics {
inline std::function<void(const std::string& name)> logEvent;
}

// Reward gun panel of the results screen: advances the bar for this result.
namespace rewardGun {
inline std::function<void(bool isWin)> gunRateRun;
}

// Climb mode.
namespace climb {
inline std::function<void()> settlementEnter;  // the Climb results
inline std::function<void()> clearEnemies;     // the population controller's enemies
inline std::function<std::vector<eng::SceneObject*>()> enemies;
inline std::function<eng::SceneObject*()> guide;  // the guide character, or null
}  // namespace climb

template <class F, class... A>
void call(const F& slot, A&&... args) {
    if (slot) slot(std::forward<A>(args)...);
}

// Empties every slot (tests, a restart of the runner).
inline void clearAll() {
    home::startGame = nullptr;
    home::enter = nullptr;
    home::setUiCameraActive = nullptr;
    hud::setAttackButtonState = nullptr;
    hud::hide = nullptr;
    hud::wrapGun = nullptr;
    analytics::logEvent = nullptr;
    rewardGun::gunRateRun = nullptr;
    climb::settlementEnter = nullptr;
    climb::clearEnemies = nullptr;
    climb::enemies = nullptr;
    climb::guide = nullptr;
}

}  // namespace game::screen_hooks
