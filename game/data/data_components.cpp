/*
 * Attaches the profile, the table loader and the frame-rate policy to the one root object the
 * caller supplies.
 */
#include "game/data/data_components.h"

#include "engine/core/scene_object.h"
#include "game/data/data_base.h"
#include "game/data/game_rate.h"
#include "game/data/level_control.h"

namespace game {

void addDataComponents(eng::SceneObject& root) {
    root.addComponent<dataBase>();
    root.addComponent<LevelControl>();
    root.addComponent<GameRate>();
}

}  // namespace game
