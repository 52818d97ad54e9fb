#include "content/game_setup.h"

#include "content/scene_list.h"
#include "engine/core/engine.h"

namespace content {

void installGame(eng::Engine& engine) { registerSceneList(engine.scenes()); }

void startGame(eng::Engine& engine) { engine.scenes().loadSceneImmediate(kFirstScene); }

}  // namespace content
