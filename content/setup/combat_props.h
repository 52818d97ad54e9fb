#pragma once
// The game's combat pieces on their templates: explosive cans and crates,
// the thrown grenade's blast through the same explosive, the drop manager
// with its six pickups, and the floating damage number.
namespace eng {
class SceneObject;
}

namespace content {

// Index of the thrown grenades' copies in the kit's object pool.
inline constexpr int kGrenadePoolIndex = 1;
// Pickup kinds cans and crates leave (Normal mode): ammunition and health.
inline constexpr int kCanDrop = 0;
inline constexpr int kCrateDrop = 3;

// An explosive prop leaving `dropKind` (negative: nothing); does nothing when it is one already.
void makeExplosive(eng::SceneObject* tpl, int dropKind);
// The kit's grenade made the game's: its fuse and blast through GrenadeObject and ExplosiveObject.
void makeGameGrenade(eng::SceneObject* tpl);
// The drop manager template with its pickups (each a dropItemUnit of its kind).
void makeDropManager(eng::SceneObject* tpl);
void makeDamageNumber(eng::SceneObject* tpl);
// All of the above on the registered templates (again after they were rebuilt).
void setupCombatProps();

}  // namespace content
