#pragma once
// The game's rules for the player's shots (filled into the kit's weapon
// hooks once at start-up): the Climb damage and critical-hit bonuses, the
// hand-over of a hit on an enemy hit box to its receivers, and the auto-fire
// question whether a ray would hit an enemy or an explosive.
namespace eng {
struct RaycastHit;
}

namespace game {

void installWeaponHitRules();
// Whether a hit is on an enemy hit box (layer 13 with an enemy's damage) or
// on an explosive of the default layer.
bool hitIsEnemyTarget(const eng::RaycastHit& hit);

}  // namespace game
