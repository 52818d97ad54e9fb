/*
 * Offers two start-up routes over the same scene list and templates; the full one also adds
 * wiring, the kit and sounds.
 */
#include "content/setup/game_setup.h"

#include "content/attach.h"
#include "content/audio/sound_synth.h"
#include "content/scene_list.h"
#include "content/setup/game_wiring.h"
#include "content/setup/kit_setup.h"
#include "content/templates/templates.h"
#include "engine/core/engine.h"

namespace content {

// Wiring before the kit queues the battle's scene builder ahead of the player's.
void installGame(eng::Engine& engine) {
    wireGame();
    registerSceneList(engine.scenes());
    registerTemplates();
    installKit(engine);
    audio::registerSounds();
    installGroundProbe();
}

void installScenes(eng::Engine& engine) {
    registerSceneList(engine.scenes());
    registerTemplates();
    installGroundProbe();
}

void startGame(eng::Engine& engine) { engine.scenes().loadSceneImmediate(kFirstScene); }

}  // namespace content
