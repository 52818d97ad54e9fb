#pragma once
// Puts the first-person kit into the game: the player rig and the weapon
// order on every battle scene (through battleSceneBuilders), the weapons'
// resources, the kit's driver commands ("player", "input"), and the
// practice scene "kit_range" (index 20, outside the build list 0-8) with
// the player and target dummies.
namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace kit {
struct PlayerRig;
}

namespace content {

inline constexpr int kKitRangeScene = 20;

void installKit(eng::Engine& engine);
// Builds the rig and the forty weapons on a scene's player and main camera.
kit::PlayerRig attachPlayer(eng::SceneObject* player, eng::SceneObject* mainCamera,
                            eng::SceneObject* weaponCamera);

}  // namespace content
