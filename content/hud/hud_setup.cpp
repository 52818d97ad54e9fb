#include "content/hud/hud_setup.h"

#include "content/hud/hud_layout.h"
#include "content/scene_hooks.h"
#include "game/player/automatic_fire.h"
#include "game/data/last_data_manager.h"
#include "game/player/weapon_loadout.h"

namespace content {

void setupHud() {
    static bool done = false;
    if (done) return;
    done = true;
    game::installPlayerHooks();
    battleSceneBuilders().push_back([](BattleSceneParts& s) {
        if (!s.uiCanvas) return;
        hud::buildHud(s.uiCanvas);
        if (s.fpsPlayer) s.fpsPlayer->addComponent<game::AutoMaticFire>();
        // The in-battle settings start the look sensitivity at 1.2; until they are
        // part of the build the battle starts there too, so the look turns.
        if (game::LastDataManager::sensitivity <= 0) game::LastDataManager::sensitivity = 1.2f;
    });
}

}  // namespace content
