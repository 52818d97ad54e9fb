#pragma once
// The headless demo's readable output: one line per level played.
#include <nlohmann/json.hpp>
#include <string>

namespace app {

// "Level 2: won, 12/12 kills, 1:05, 3 stars" from a battle summary of the
// autopilot runner (level, outcome, kills, enemyNumAll, gameTime, stars,
// revives); a revive taken adds ", 1 revive".
std::string demoLine(const nlohmann::ordered_json& summary);

}  // namespace app
