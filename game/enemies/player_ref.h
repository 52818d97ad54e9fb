#pragma once
// Finding the player from the enemies' side.
#include "engine/core/math.h"

namespace eng {
class SceneObject;
}
namespace kit {
class FPSPlayer;
}

namespace game {

// The live player component (through the input record, else the object tagged "Player").
kit::FPSPlayer* findPlayerComponent();
// The centre of the player's body (feet position plus half the capsule):
// what enemies look and shoot at.
eng::Vector3 playerBodyCentre(const eng::SceneObject* player);

}  // namespace game
