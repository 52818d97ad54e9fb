#pragma once
// The state machine every first-person weapon plays on its "Model" child:
// "Idle", "Fire" (trigger "Fire": a kick back and up) and "Reload" (trigger
// "Reload": the model dips, tilts and comes back over the reload time).
#include "engine/anim/animator_controller.h"

namespace kit {

// A controller for a weapon whose kick is `kickDegrees` and whose reload
// takes `reloadSeconds` (made once per distinct pair and shared).
eng::AnimatorControllerPtr weaponAnimatorController(float kickDegrees, float reloadSeconds);

}  // namespace kit
