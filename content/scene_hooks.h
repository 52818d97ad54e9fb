#pragma once
// Attach points for the code that fills the scenes this module lays out.
// Other modules append a builder; each scene builder calls them, in order,
// after its own objects exist.
//
//   content::persistentRootBuilders().push_back([](eng::SceneObject* root) { ... });
//   content::battleSceneBuilders().push_back([](content::BattleSceneParts& s) {
//       s.mainCamera->addComponent<kit::CameraControl>(...);   // the camera controller slot
//       s.battleM->addComponent<game::battleM>();
//   });
#include <functional>
#include <vector>

namespace eng {
class SceneObject;
}
namespace content::maps {
struct MapLayout;
}

namespace content {

// The objects every battle scene (2-7) and the Climb scene (8) carries.
struct BattleSceneParts {
    int buildIndex = -1;
    int variant = -1;                        // 0-5 for Normal battles, -1 for Climb
    const maps::MapLayout* layout = nullptr; // null for Climb
    eng::SceneObject* map = nullptr;         // "Map" (Climb: "Floors")
    eng::SceneObject* editor = nullptr;      // "Editor" marker tree (null for Climb)
    eng::SceneObject* uiCanvas = nullptr;    // "UI Canvas"
    eng::SceneObject* mainCamera = nullptr;  // "Main Camera", tag "MainCamera": the camera controller goes here
    eng::SceneObject* fpsPlayer = nullptr;   // "FPS Player", tag "Player", layer Player
    eng::SceneObject* weaponCamera = nullptr;// "FPS Player"/"Weapon Camera"
    eng::SceneObject* battleM = nullptr;     // slot "battleM"
    eng::SceneObject* bornPoint = nullptr;   // slot "BornPoint"
    eng::SceneObject* enemyControl = nullptr;// slot "EnemyControl"
    eng::SceneObject* battleMainClimb = nullptr;  // slot "BattleMainClimb"
};

using PersistentRootBuilder = std::function<void(eng::SceneObject* root)>;
using BattleSceneBuilder = std::function<void(BattleSceneParts& parts)>;
using SceneBuilder = std::function<void()>;

// Run once, when the first scene creates the persistent root.
std::vector<PersistentRootBuilder>& persistentRootBuilders();
// Run for every battle scene and the Climb scene.
std::vector<BattleSceneBuilder>& battleSceneBuilders();
// Run when the home scene loads (after its camera and backdrop).
std::vector<SceneBuilder>& homeSceneBuilders();

// Name of the persistent root created by scene 0.
inline constexpr const char* kPersistentRootName = "PersistentRoot";

}  // namespace content
