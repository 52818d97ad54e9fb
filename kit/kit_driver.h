#pragma once
// Automation driver commands of the kit:
//   {"cmd": "player"}                                   the player's state (below)
//   {"cmd": "player", "select": 21}                      also selects a weapon slot
//   {"cmd": "player", "damage": 30} / "heal": 20 / "give_all": true
//   {"cmd": "input", "set": {"moveY": 1, "fireHold": true}, "frames": 30}
//                                                        holds input values for 30 frames (then off);
//                                                        without "frames" the values are set once
//   {"cmd": "input", "clear": true}                      everything off
// The player's state: exists, hitPoints, maximumHitPoints, dead, position,
// yaw, pitch, grounded, crouched, sprinting, speed, currentWeapon,
// weaponName, switching, bulletsLeft, ammo, bulletsPerClip, maxAmmo,
// reloading, zoomed, fieldOfView, shotsFired, offhandThrowActive.
#include <nlohmann/json.hpp>

namespace kit {

class FPSPlayer;

// The live player (through the input record, else the object tagged "Player").
FPSPlayer* findPlayer();
nlohmann::json playerState();
// Registers "player" and "input", and adds "player" to the answer of "state"
// (wrapping the game's "state" when it is registered already). Once only.
void registerDriverCommands();

}  // namespace kit
