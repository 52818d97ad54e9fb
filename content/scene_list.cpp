#include "content/scene_list.h"

#include <string>

#include "engine/core/scene.h"

namespace content {

// The scenes' contents arrive with the battle maps, menus and Climb floors;
// until then each index loads as an empty scene with its name.
void registerSceneList(eng::SceneManager& scenes) {
    scenes.registerScene(kFirstScene, "first", [] {});
    scenes.registerScene(kHomeScene, "home", [] {});
    for (int v = 0; v < kBattleVariants; ++v)
        scenes.registerScene(kFirstBattleScene + v, "battle" + std::to_string(v), [] {});
    scenes.registerScene(kClimbScene, "climb", [] {});
}

}  // namespace content
