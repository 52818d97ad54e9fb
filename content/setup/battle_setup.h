#pragma once
// Puts the Normal battle into the game: the object pools (with their
// templates, every enemy kind's made playable) on the persistent root, the
// battle manager and the spawn points on every battle scene's slots, the
// game's rules for the player's body and shots in the kit's hooks, and the
// battle's driver commands ("state" gains a "battle" section; "battle";
// "kill_enemy" in developer builds). Safe to call more than once.
namespace eng {
class SceneObject;
}

namespace content {

void setupBattle();

}  // namespace content
