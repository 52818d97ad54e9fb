/*
 * Hooks the battle's screens into the program: setupScreens() adds the driver commands and queues
 * a builder, which later makes every screen under the persistent root it is given. The start_level
 * command then works on the live profile and the loading panel.
 */
#include "content/screens/screens_setup.h"

#include "content/scene_hooks.h"
#include "content/screens/screens.h"
#include "engine/core/driver_commands.h"
#include "engine/ui/sprites.h"
#include "game/battle/battle_flow.h"
#include "game/battle/loading.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/services/ad_sdk/ad_sdk_driver.h"
#include "game/services/tapsell_ads.h"

namespace content::screens {

namespace {

// The driver's "start_level" {"level": N}: starts Normal level N (1-180) the
// way the home screen's play button does, through the loading panel.
nlohmann::json startLevelCommand(const nlohmann::json& req) {
    const int level = static_cast<int>(eng::intArg(req, "level", 1, 180));
    // Both refusals come before the first write, so a rejected command leaves the saved level and
    // the game mode as they were.
    auto* db = game::dataBase::m_this.get();
    if (!db) throw eng::DriverError("start_level: no profile yet");
    if (game::loading::instance && game::loading::instance->loadingNow())
        throw eng::DriverError("start_level: a scene is loading");
    // The profile counts levels from 0, so level 1 is stored as 0 and level 180 as 179.
    db->SetLastLevel(level - 1);
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    game::BattleFlow::startGame();
    return {{"level", level}, {"scene", db->GetLastMap() + game::BattleFlow::kFirstBattleScene}};
}

void buildScreens(eng::SceneObject* root) {
    // Sprites are registered before any builder runs, since the builders refer to them by path.
    eng::UiSprites::registerAll();
    game::TapsellAds::Initialize();
    buildMusic(root);
    buildStatusPanels(root);
    buildResultsCanvas(root);
    buildLoadingPanel(root);
    buildAdCanvas(root);
    buildSettingsPanel(root);
}

}  // namespace

void setupScreens() {
    // Without this guard a second call would queue the builder again and every screen would be
    // built twice.
    static bool done = false;
    if (done) return;
    done = true;
    game::adsdk::registerAdsDriverCommand();
    eng::DriverCommands::add("start_level", startLevelCommand);
    persistentRootBuilders().push_back(buildScreens);
}

}  // namespace content::screens
