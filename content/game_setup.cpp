/*
 * Wires the game, then registers its scenes and templates; installGame must run before startGame,
 * which loads the first scene.
 */
#include "content/game_setup.h"

#include "content/game_wiring.h"
#include "content/scene_list.h"
#include "content/templates/templates.h"
#include "engine/core/engine.h"

namespace content {

void installGame(eng::Engine& engine) {
    wireGame();
    registerSceneList(engine.scenes());
    registerTemplates();
}

void startGame(eng::Engine& engine) { engine.scenes().loadSceneImmediate(kFirstScene); }

}  // namespace content
