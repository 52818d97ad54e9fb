#pragma once
// Calls from the profile into screens and engine parts that come and go (or do
// not exist yet). Each slot is empty until its owner fills it; an empty slot
// means the owner is absent and the call does nothing.
//
// Fill a slot through the owner's static weak handle, so a destroyed owner is
// never called:
//   game::ui_hooks::grenadeLabel = [](int n) { if (auto* hud = battleUI::m_this.get()) hud->setGrenadeNum(n);
//   };
#include <functional>

namespace game::ui_hooks {

// The battle HUD's grenade label: shows the given grenade count.
inline std::function<void(int count)> grenadeLabel;
// The home screen's gold label: shows the given gold.
inline std::function<void(int gold)> goldLabel;
// The Climb lock of the current scene: sets its unlock counter to 0 and
// unlocks Climb mode (storing "UnLockClimb" = 1). Used by the developer unlock.
inline std::function<void()> unlockClimb;
// The global audio listener volume (0 silences every sound of the game).
inline std::function<void(float volume)> listenerVolume;

inline void clearAll() {
    grenadeLabel = nullptr;
    goldLabel = nullptr;
    unlockClimb = nullptr;
    listenerVolume = nullptr;
}

}  // namespace game::ui_hooks
