// hud_shots: pictures of the battle HUD for review. Starts the game with a
// fresh profile in a temporary folder, enters the first Normal level and
// writes, into <out>:
//   hud_<W>x<H>.png            the HUD in battle: a thumb on the joystick, the other on fire
//   hud_first_battle.png       the first-battle hint (1280 x 720 only)
//   hud_weapons.png            the weapon switch panel open (1280 x 720 only)
//
//   SDL_VIDEODRIVER=offscreen build/<dir>/content/hud_shots docs/images [width height]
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
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/screen.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/battle/battle_flow.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "game/player/weapon_wrap_control.h"

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void run(eng::Engine& engine, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) engine.step(kDt);
}

// Steps until `done` or `seconds` have passed; false on time out.
bool runUntil(eng::Engine& engine, float seconds, const std::function<bool()>& done) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
        if (done()) return true;
        engine.step(kDt);
    }
    return done();
}

eng::Vector2 pixelOf(const char* path) {
    game::battleUI* hud = game::battleUI::instance.get();
    eng::SceneObject* o = hud ? hud->gameObject()->findChild(path) : nullptr;
    return o ? eng::UiEventSystem::screenCenterOf(*eng::RectTransform::of(o)) : eng::Vector2{};
}

bool shot(eng::Renderer& renderer, const fs::path& file) {
    bool ok = renderer.screenshot(file.string());
    std::printf("%s: %s\n", ok ? "wrote" : "FAILED", file.string().c_str());
    return ok;
}

// Enters the first level; true once the HUD is up.
bool enterBattle(eng::Engine& engine) {
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    if (game::dataBase* db = game::dataBase::m_this.get()) db->SetLastLevel(0);
    game::BattleFlow::startGame();
    return runUntil(engine, 15.0f, [] {
        game::battleUI* hud = game::battleUI::instance.get();
        return hud && hud->gameObject()->activeInHierarchy();
    });
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = argc > 1 ? argv[1] : "docs/images";
    const int width = argc > 3 ? std::atoi(argv[2]) : 1280, height = argc > 3 ? std::atoi(argv[3]) : 720;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string tmpl = (fs::temp_directory_path() / "vs-hud-shots-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 1;
    const fs::path user = tmpl;
    eng::App::setDataPath(VS_SOURCE_ASSETS);
    eng::App::setPersistentDataPath(user);
    eng::Prefs::open((user / "prefs.db").string());
    // Manual fire, so the fire buttons are on screen.
    eng::Prefs::setInt(game::dataBase::autoMaticFire, 0);

    eng::Window window;
    eng::WindowConfig cfg;
    cfg.width = width;
    cfg.height = height;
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
        const bool wide = !(width == 1280 && height == 720);

        if (!wide) {
            // The first battle ever: the hint over the battle.
            if (!enterBattle(engine)) {
                std::fprintf(stderr, "the battle did not start\n");
                return 1;
            }
            run(engine, 2.5f);
            failures += shot(renderer, out / "hud_first_battle.png") ? 0 : 1;
        } else {
            eng::Prefs::setInt(game::dataBase::firstEnterGame, 1);
            if (!enterBattle(engine)) {
                std::fprintf(stderr, "the battle did not start\n");
                return 1;
            }
        }
        run(engine, 4.0f);

        // Thumbs down: the joystick pushed up and to the right, fire held.
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        eng::Input::injectTouch(0, eng::TouchPhase::Began, w * 0.16f, h * 0.3f);
        eng::Vector2 fire = pixelOf("right/attack");
        eng::Input::injectTouch(1, eng::TouchPhase::Began, fire.x, fire.y);
        engine.step(kDt);
        eng::Input::injectTouch(0, eng::TouchPhase::Moved, w * 0.16f + 0.05f * h, h * 0.3f + 0.08f * h);
        run(engine, 0.3f);
        failures +=
            shot(renderer, out / ("hud_" + std::to_string(width) + "x" + std::to_string(height) + ".png"))
                ? 0
                : 1;
        eng::Input::injectTouch(0, eng::TouchPhase::Ended, w * 0.2f, h * 0.38f);
        eng::Input::injectTouch(1, eng::TouchPhase::Ended, fire.x, fire.y);
        run(engine, 0.2f);

        if (!wide) {
            if (auto* wrap = game::WeaponWrapControl::instance.get()) wrap->Enter();
            run(engine, 0.1f);
            failures += shot(renderer, out / "hud_weapons.png") ? 0 : 1;
        }
        renderer.detach();
    }
    window.close();
    eng::Prefs::close();
    std::error_code ec;
    fs::remove_all(user, ec);
    return failures == 0 ? 0 : 1;
}
