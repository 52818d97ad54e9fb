#pragma once
// The battle as JSON for the automation driver: the mode, the level row, the
// counters, the time scale, each living enemy and the player.
#include <nlohmann/json.hpp>

namespace game {

nlohmann::json battleStateJson();
// Developer builds: kills the living enemy at `index` (in creation order) as
// a player's body shot would; false when there is none.
bool killEnemyForTests(int index, bool headShot);

}  // namespace game
