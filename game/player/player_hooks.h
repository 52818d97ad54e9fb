#pragma once
// Calls from the player's controls into parts of the game built elsewhere that
// may be absent: the Climb addition choice and the bullet
// counter of the status panels. Each slot is empty until its owner fills it; an
// empty slot means the owner is absent (queries answer the default stated beside them). Owners fill a slot
// through their own static weak handle:
//
//   game::player_hooks::additionChoiceOpen = [] {
//       auto* a = AdditionControl::instance.get();
//       return a && a->bBuying;
//   };
#include <functional>

namespace game {
class InputControl;
}

namespace game::player_hooks {

// The Climb addition choice (or its introduction) is open. Absent: not open.
inline std::function<bool()> additionChoiceOpen;
// The status panel's bullet counter: rounds in the clip and in reserve; shown or hidden.
inline std::function<void(int bulletsLeft, int ammo)> bulletNumber;
inline std::function<void(bool show)> bulletShow;

inline bool isAdditionChoiceOpen() {
    return additionChoiceOpen ? additionChoiceOpen() : false;
}

inline void clearAll() {
    additionChoiceOpen = nullptr;
    bulletNumber = nullptr;
    bulletShow = nullptr;
}

}  // namespace game::player_hooks
