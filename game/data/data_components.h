#pragma once
// Puts the start-up data components on the persistent interface root.
namespace eng {
class SceneObject;
}

namespace game {

// Adds, in start-up order, the profile (dataBase), the data loader
// (LevelControl) and the frame-rate policy (GameRate).
void addDataComponents(eng::SceneObject& root);

}  // namespace game
