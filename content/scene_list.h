#pragma once
// The build list: 0 the first scene, 1 home, 2-7 the six battle maps
// (variants 0-5), 8 the Climb scene.
namespace eng {
class SceneManager;
}

namespace content {

constexpr int kFirstScene = 0;
constexpr int kHomeScene = 1;
constexpr int kFirstBattleScene = 2;  // battle variant v is scene v + 2
constexpr int kBattleVariants = 6;
constexpr int kClimbScene = 8;

void registerSceneList(eng::SceneManager& scenes);

}  // namespace content
