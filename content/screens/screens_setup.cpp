#include "content/screens/screens_setup.h"

#include "content/scene_hooks.h"
#include "content/screens/screens.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/driver_commands.h"
#include "engine/core/scene_object.h"
#include "engine/ui/sprites.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/battle_flow.h"
#include "game/battle/battle_hooks.h"
#include "game/battle/battle_m.h"
#include "game/battle/loading.h"
#include "game/battle/pool_behaviour.h"
#include "game/battle/revive.h"
#include "game/battle/screen_hooks.h"
#include "game/battle/settlement.h"
#include "game/battle/smallmap.h"
#include "game/battle/top_left_battle_ui.h"
#include "game/battle/top_time.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/data/ui_hooks.h"
#include "game/enemies/enemy_base.h"
#include "game/player/player_hooks.h"
#include "game/services/ad_sdk/ad_sdk_driver.h"
#include "game/services/tapsell_ads.h"

namespace content::screens {

namespace {

namespace hooks = game::battle_hooks;
using game::bgmusicM;
using game::settlement;
using game::smallmap;
using game::topLeftBattleUI;
using game::topTime;

// Calls `f` on the live component, if there is one.
template <class T, class F>
void with(const eng::Ref<T>& ref, F&& f) {
    if (T* t = ref.get()) f(*t);
}

void connectResults() {
    hooks::results::rewardText = [](int gold) {
        with(settlement::m_this, [&](settlement& s) { s.setRewardText(gold); });
    };
    hooks::results::rewardGold = [](int gold) {
        with(settlement::m_this, [&](settlement& s) { s.rewardGold = gold; });
    };
    hooks::results::headShotText = [](int n) {
        with(settlement::m_this, [&](settlement& s) { s.setHeadShootText(n); });
    };
    hooks::results::killText = [](const std::string& t) {
        with(settlement::m_this, [&](settlement& s) { s.setKillText(t); });
    };
    hooks::results::enter = [](bool win) { with(settlement::m_this, [&](settlement& s) { s.enter(win); }); };

    hooks::revive::used = [] {
        auto* r = game::Revive::instance.get();
        return !r || r->GetReviveState();
    };
    hooks::revive::hasExtraLife = [] { return game::Revive::HasExtraLife(); };
    hooks::revive::enter = [] { with(game::Revive::instance, [](game::Revive& r) { r.Enter(); }); };
}

void connectStatus() {
    hooks::status::enemyCounter = [](int killed, int total) {
        with(topLeftBattleUI::m_this, [&](topLeftBattleUI& ui) { ui.setEnemyNumber(killed, total); });
    };
    hooks::status::hideBulletCounter = [] {
        with(topLeftBattleUI::m_this, [](topLeftBattleUI& ui) { ui.setBulletShow(false); });
    };
    hooks::status::resetHealthBar = [](float) {
        with(topLeftBattleUI::m_this, [](topLeftBattleUI& ui) { ui.ResetHpBar(); });
    };
    hooks::status::heart = [](float before, float damage) {
        with(topLeftBattleUI::m_this, [&](topLeftBattleUI& ui) { ui.heart(before, damage); });
    };
    hooks::status::setHp = [](int hp, int max) {
        with(topLeftBattleUI::m_this,
             [&](topLeftBattleUI& ui) { ui.setHp(static_cast<float>(hp), static_cast<float>(max)); });
    };
    game::player_hooks::bulletNumber = [](int left, int ammo) {
        with(topLeftBattleUI::m_this, [&](topLeftBattleUI& ui) { ui.setBulletNumber(left, ammo); });
    };
    game::player_hooks::bulletShow = [](bool show) {
        with(topLeftBattleUI::m_this, [&](topLeftBattleUI& ui) { ui.setBulletShow(show); });
    };

    hooks::status::timerEnter = [](const game::MapInfo& map) {
        with(topTime::m_this, [&](topTime& t) { t.enterGame(map); });
    };
    hooks::status::timerStop = [] { with(topTime::m_this, [](topTime& t) { t.leaveGame(); }); };
    topTime::onTimeUp = [] { with(game::battleM::instance, [](game::battleM& b) { b.lose(); }); };

    hooks::status::minimapEnter = [] { with(smallmap::m_this, [](smallmap& m) { m.EnterGame(); }); };
    hooks::status::minimapFree = [] { with(smallmap::m_this, [](smallmap& m) { m.free(); }); };
    hooks::status::minimapRefreshEnemies = [] {
        with(smallmap::m_this, [](smallmap& m) { m.UpdateSmallMapList(); });
    };
    smallmap::enemySource = [] {
        std::vector<eng::SceneObject*> out;
        if (game::LastDataManager::gameMode == game::GameMode::CLIMB) {
            if (game::screen_hooks::climb::enemies) out = game::screen_hooks::climb::enemies();
            return out;
        }
        if (auto* b = game::battleM::instance.get())
            for (auto& e : b->listEnemies)
                if (auto* enemy = e.get()) out.push_back(enemy->gameObject());
        return out;
    };
    smallmap::playerSource = []() -> eng::SceneObject* {
        auto* b = game::battleM::instance.get();
        return b ? b->playerObj.get() : nullptr;
    };
    smallmap::guideSource = []() -> eng::SceneObject* {
        return game::screen_hooks::climb::guide ? game::screen_hooks::climb::guide() : nullptr;
    };
    smallmap::takeDot = [](eng::SceneObject* parent) -> eng::SceneObject* {
        auto* pools = game::PoolBehaviour::instance.get();
        if (pools && pools->pointRedPrefab) return pools->AddSmallmapPoint({0, 0, 0});
        auto* map = smallmap::m_this.get();
        return map && map->pointRed ? eng::SceneObject::instantiate(map->pointRed.get(), parent, false)
                                    : nullptr;
    };

    game::loading::dotPool.take = [](eng::SceneObject* parent) -> eng::SceneObject* {
        auto* pools = game::PoolBehaviour::instance.get();
        if (pools && pools->loadingPointPrefab) return pools->AddLoadingPoint({0, 0}, &parent->transform());
        auto* l = game::loading::instance.get();
        return l && l->dotTemplate ? eng::SceneObject::instantiate(l->dotTemplate.get(), parent, false)
                                   : nullptr;
    };
    game::loading::dotPool.give = [](eng::SceneObject* dot) {
        if (auto* pools = game::PoolBehaviour::instance.get())
            pools->RemoveLoadingPoint(dot);
        else
            dot->destroy();
    };
    game::loading::hideInterfaceCamera = [] {
        game::screen_hooks::call(game::screen_hooks::home::setUiCameraActive, false);
    };
    hooks::scene::loadingDone = [] { with(game::loading::instance, [](game::loading& l) { l.loadDone(); }); };
}

void connectMusic() {
    hooks::music::enterBattle = [] { with(bgmusicM::instance, [](bgmusicM& m) { m.enterBattle(); }); };
    hooks::music::leaveBattle = [] { with(bgmusicM::instance, [](bgmusicM& m) { m.leaveBattle(); }); };
    hooks::music::letsGo = [] { with(bgmusicM::instance, [](bgmusicM& m) { m.playLetsGoAS(); }); };
    hooks::music::danger = [] { with(bgmusicM::instance, [](bgmusicM& m) { m.PlayDangeAS(); }); };
    hooks::music::win = [] { with(bgmusicM::instance, [](bgmusicM& m) { m.playWinAS(); }); };
    hooks::music::death = [] { with(bgmusicM::instance, [](bgmusicM& m) { m.playDieAS(); }); };
    game::ui_hooks::listenerVolume = [](float v) { eng::AudioListener::setVolume(v); };
}

// The driver's "start_level" {"level": N}: starts Normal level N (1-180) the
// way the home screen's play button does, through the loading panel.
nlohmann::json startLevelCommand(const nlohmann::json& req) {
    const auto& level = req.contains("level") ? req["level"] : nlohmann::json();
    if (!level.is_number_integer() || level.get<int>() < 1 || level.get<int>() > 180)
        throw eng::DriverError("start_level: \"level\" must be 1 to 180");
    auto* db = game::dataBase::m_this.get();
    if (!db) throw eng::DriverError("start_level: no profile yet");
    if (game::loading::instance && game::loading::instance->loadingNow())
        throw eng::DriverError("start_level: a scene is loading");
    db->SetLastLevel(level.get<int>() - 1);
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    game::BattleFlow::startGame();
    return {{"level", level.get<int>()}, {"scene", db->GetLastMap() + game::BattleFlow::kFirstBattleScene}};
}

void buildScreens(eng::SceneObject* root) {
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

void connectScreenHooks() {
    connectResults();
    connectStatus();
    connectMusic();
}

void setupScreens() {
    static bool done = false;
    if (done) return;
    done = true;
    connectScreenHooks();
    game::adsdk::registerAdsDriverCommand();
    eng::DriverCommands::add("start_level", startLevelCommand);
    persistentRootBuilders().push_back(buildScreens);
}

}  // namespace content::screens
