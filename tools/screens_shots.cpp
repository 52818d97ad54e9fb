// screens_shots: pictures of the battle's persistent screens for review. Starts
// the game on a fresh profile in a temporary folder and writes, into <out>:
//   screens_loading.png      the loading panel halfway through its dots
//   screens_settings.png     the in-battle settings over the paused battle
//   screens_pad_selection.png the same panel driven by a game controller: RESUME selected
//   screens_results_win.png  the results screen after a won level (stars lit)
//   screens_test_advert.png  the test network's interstitial over it
//   screens_revive.png       the revive offer after a loss
//   screens_results_lose.png the results screen once the offer ran out
//
//   SDL_VIDEODRIVER=offscreen build/<dir>/tools/screens_shots docs/images
#include <cstdio>
#include <filesystem>

#include "tools/shot_session.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_navigator.h"
#include "game/battle/battle_flow.h"
#include "game/battle/battle_m.h"
#include "game/battle/battle_state_json.h"
#include "game/battle/loading.h"
#include "game/battle/revive.h"
#include "game/battle/settlement.h"
#include "game/battle/top_time.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "game/player/setup_battle.h"
#include "game/services/ad_sdk/ad_sdk.h"

namespace fs = std::filesystem;
using tools::ShotSession;

namespace {

void timeOut() {
    if (auto* t = game::topTime::m_this.get()) {
        t->minute = 0;
        t->second = 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = argc > 1 ? argv[1] : "docs/images";
    ShotSession s("vs-screens-shots");
    if (!s.profileReady()) return 1;
    eng::Prefs::setInt(game::dataBase::firstEnterGame, 1);
    eng::Random::seed(4);
    if (!s.start(out, 1280, 720)) return 1;

    // The loading panel, halfway.
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    if (auto* db = game::dataBase::m_this.get()) db->SetLastLevel(0);
    game::BattleFlow::startGame();
    s.run(2.0f);
    s.shot("screens_loading.png");
    if (!s.runUntil(10.0f, [] { return game::battleM::instance && game::battleM::instance->hasMap; })) {
        std::fprintf(stderr, "the battle did not start\n");
        return 1;
    }
    s.run(2.0f);

    // The pause button: the settings over the paused battle.
    if (auto* hud = game::battleUI::instance.get()) hud->setBtClick();
    s.run(0.3f);
    s.shot("screens_settings.png");
    // A controller's first push selects the panel's first control: the frame shows where A goes.
    eng::UiEventSystem::get().navigator().move(eng::MoveDirection::Up);
    s.run(0.3f);
    s.shot("screens_pad_selection.png");
    eng::UiEventSystem::get().navigator().setInUse(false);
    if (auto* panel = game::setupBattle::m_this.get()) panel->close();
    s.run(0.5f);

    // A won level: every enemy down, one of them by a head shot.
    for (int i = 0; i < 400 && !game::LastDataManager::bWin; ++i) {
        game::killEnemyForTests(0, i % 3 == 0);
        s.run(0.5f);
    }
    s.run(3.5f);
    s.shot("screens_test_advert.png");
    game::adsdk::AdSdk::get().closeShowing();
    s.run(2.0f);
    s.shot("screens_results_win.png");

    // The next level, lost on time: the revive offer, then the loss results.
    if (auto* st = game::settlement::m_this.get()) st->nextLevelClick();
    s.runUntil(12.0f, [] {
        auto* l = game::loading::instance.get();
        return l && !l->loadingNow() && game::battleM::instance && game::battleM::instance->hasMap;
    });
    s.run(3.0f);
    timeOut();
    s.run(3.0f);
    s.shot("screens_revive.png");
    s.run(5.0f);
    s.shot("screens_results_lose.png");
    return s.failures() == 0 ? 0 : 1;
}
