/*
 * Registers the player hooks and settings commands, then adds a builder that lays out the HUD in
 * battle scenes with a canvas.
 */
#include "content/hud/hud_setup.h"

#include "content/hud/hud_layout.h"
#include "content/scene_hooks.h"
#include "engine/core/scene_object.h"
#include "game/player/automatic_fire.h"
#include "game/player/settings_driver.h"
#include "game/player/weapon_loadout.h"

namespace content {

void setupHud() {
    static bool done = false;
    // A second run would push the builder again and duplicate the HUD.
    if (done) return;
    done = true;
    game::installPlayerHooks();
    game::registerSettingsDriverCommands();
    battleSceneBuilders().push_back([](BattleSceneParts& s) {
        if (!s.uiCanvas) return;
        hud::buildHud(s.uiCanvas);
        if (s.fpsPlayer) s.fpsPlayer->addComponent<game::AutoMaticFire>();
    });
}

}  // namespace content
