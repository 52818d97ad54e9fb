#include "content/setup/game_wiring.h"

#include "content/autopilot.h"
#include "content/hud/hud_setup.h"
#include "content/scene_hooks.h"
#include "content/screens/screens_setup.h"
#include "content/setup/battle_setup.h"
#include "content/setup/driver_events.h"
#include "content/start_panel.h"
#include "engine/core/driver_commands.h"
#include "game/data/data_components.h"
#include "game/data/state_json.h"

namespace content {

void wireGame() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    // Start-up order on the persistent root: profile, data loader, frame-rate policy.
    persistentRootBuilders().push_back([](eng::SceneObject* root) { game::addDataComponents(*root); });
    eng::DriverCommands::add("state", [](const nlohmann::json&) { return game::stateToJson(); });
    setupDriverEvents();
    // Pools, battle manager and spawn points, damage rules, the battle's driver commands.
    setupBattle();
    setupAutopilot();
    screens::setupScreens();
    setupHud();
    installStartPanel();
}

}  // namespace content
