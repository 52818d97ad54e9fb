#pragma once
// The shared game state as JSON, for the automation driver's "state" command.
#include <nlohmann/json.hpp>

namespace game {

// Every LastDataManager member, the row counts of the data holders and the
// current Climb floor and reward row.
nlohmann::json stateToJson();

}  // namespace game
