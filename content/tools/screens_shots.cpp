// screens_shots: pictures of the battle's persistent screens for review. Starts
// the game on a fresh profile in a temporary folder and writes, into <out>:
//   screens_loading.png      the loading panel halfway through its dots
//   screens_results_win.png  the results screen after a won level (stars lit)
//   screens_test_advert.png  the test network's interstitial over it
//   screens_revive.png       the revive offer after a loss
//   screens_results_lose.png the results screen once the offer ran out
//
//   SDL_VIDEODRIVER=offscreen build/<dir>/content/screens_shots docs/images
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/window_ui.h"
#include "content/game_setup.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/screen.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/battle/battle_flow.h"
#include "game/battle/battle_m.h"
#include "game/battle/battle_state_json.h"
#include "game/battle/loading.h"
#include "game/battle/revive.h"
#include "game/battle/settlement.h"
#include "game/battle/top_time.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/services/ad_sdk/ad_sdk.h"

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void run(eng::Engine& engine, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) engine.step(kDt);
}

bool runUntil(eng::Engine& engine, float seconds, const std::function<bool()>& done) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
        if (done()) return true;
        engine.step(kDt);
    }
    return done();
}

bool shot(eng::Renderer& renderer, const fs::path& file) {
    const bool ok = renderer.screenshot(file.string());
    std::printf("%s: %s\n", ok ? "wrote" : "FAILED", file.string().c_str());
    return ok;
}

void timeOut() {
    if (auto* t = game::topTime::m_this.get()) {
        t->minute = 0;
        t->second = 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = argc > 1 ? argv[1] : "docs/images";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string tmpl = (fs::temp_directory_path() / "vs-screens-shots-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 1;
    const fs::path user = tmpl;
    eng::App::setDataPath(VS_SOURCE_ASSETS);
    eng::App::setPersistentDataPath(user);
    eng::Prefs::open((user / "prefs.db").string());
    eng::Prefs::setInt(game::dataBase::firstEnterGame, 1);
    eng::Random::seed(4);

    eng::Window window;
    eng::WindowConfig cfg;
    cfg.width = 1280;
    cfg.height = 720;
    cfg.resizable = false;
    cfg.vsync = false;
    cfg.allowOffscreenFallback = true;
    if (!window.open(cfg)) {
        std::fprintf(stderr, "no window: %s\n", window.error().c_str());
        return 1;
    }
    eng::Screen::setResolution(window.drawableWidth(), window.drawableHeight());
    fs::create_directories(out);
    int failures = 0;
    {
        eng::Engine engine;
        eng::Renderer& renderer = engine.system<eng::Renderer>();
        if (!renderer.attach(window)) {
            std::fprintf(stderr, "the renderer did not start on %s\n", window.glVersion().c_str());
            return 1;
        }
        app::installInterfaceDrawing(renderer);
        content::installGame(engine);
        content::startGame(engine);
        run(engine, 0.5f);

        // The loading panel, halfway.
        game::LastDataManager::gameMode = game::GameMode::NORMAL;
        if (auto* db = game::dataBase::m_this.get()) db->SetLastLevel(0);
        game::BattleFlow::startGame();
        run(engine, 2.0f);
        failures += shot(renderer, out / "screens_loading.png") ? 0 : 1;
        if (!runUntil(engine, 10.0f,
                      [] { return game::battleM::instance && game::battleM::instance->hasMap; })) {
            std::fprintf(stderr, "the battle did not start\n");
            return 1;
        }
        run(engine, 2.0f);

        // A won level: every enemy down, one of them by a head shot.
        for (int i = 0; i < 400 && !game::LastDataManager::bWin; ++i) {
            game::killEnemyForTests(0, i % 3 == 0);
            run(engine, 0.5f);
        }
        run(engine, 3.5f);
        failures += shot(renderer, out / "screens_test_advert.png") ? 0 : 1;
        game::adsdk::AdSdk::get().closeShowing();
        run(engine, 2.0f);
        failures += shot(renderer, out / "screens_results_win.png") ? 0 : 1;

        // The next level, lost on time: the revive offer, then the loss results.
        if (auto* s = game::settlement::m_this.get()) s->nextLevelClick();
        runUntil(engine, 12.0f, [] {
            auto* l = game::loading::instance.get();
            return l && !l->loadingNow() && game::battleM::instance && game::battleM::instance->hasMap;
        });
        run(engine, 3.0f);
        timeOut();
        run(engine, 3.0f);
        failures += shot(renderer, out / "screens_revive.png") ? 0 : 1;
        run(engine, 5.0f);
        failures += shot(renderer, out / "screens_results_lose.png") ? 0 : 1;
        renderer.detach();
    }
    window.close();
    eng::Prefs::close();
    std::error_code ec;
    fs::remove_all(user, ec);
    return failures == 0 ? 0 : 1;
}
