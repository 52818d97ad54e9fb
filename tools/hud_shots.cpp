// hud_shots: pictures of the battle HUD for review. Starts the game with a
// fresh profile in a temporary folder, enters the first Normal level and
// writes, into <out>:
//   hud_<W>x<H>.png            the HUD in battle: a thumb on the joystick, the other on fire
//   hud_first_battle.png       the first-battle hint (1280 x 720 only)
//   hud_weapons.png            the weapon switch panel open (1280 x 720 only)
//   hud_combat.png             a head hit's marker and a hit taken from the left (1280 x 720 only)
//
//   SDL_VIDEODRIVER=offscreen build/<dir>/tools/hud_shots docs/images [width height]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/shot_session.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/battle/battle_flow.h"
#include "game/battle/battle_m.h"
#include "game/player/hit_marker.h"
#include "kit/fps_player.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "game/player/weapon_wrap_control.h"

namespace fs = std::filesystem;
using tools::ShotSession;

namespace {

eng::Vector2 pixelOf(const char* path) {
    game::battleUI* hud = game::battleUI::instance.get();
    eng::SceneObject* o = hud ? hud->gameObject()->findChild(path) : nullptr;
    return o ? eng::UiEventSystem::screenCenterOf(*eng::RectTransform::of(o)) : eng::Vector2{};
}

// Enters the first level; true once the HUD is up.
bool enterBattle(ShotSession& s) {
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    if (game::dataBase* db = game::dataBase::m_this.get()) db->SetLastLevel(0);
    game::BattleFlow::startGame();
    return s.runUntil(15.0f, [] {
        game::battleUI* hud = game::battleUI::instance.get();
        return hud && hud->gameObject()->activeInHierarchy();
    });
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = argc > 1 ? argv[1] : "docs/images";
    const int width = argc > 3 ? std::atoi(argv[2]) : 1280, height = argc > 3 ? std::atoi(argv[3]) : 720;
    ShotSession s("vs-hud-shots");
    if (!s.profileReady()) return 1;
    // Manual fire, so the fire buttons are on screen.
    eng::Prefs::setInt(game::dataBase::autoMaticFire, 0);
    if (!s.start(out, width, height)) return 1;
    const bool wide = !(width == 1280 && height == 720);

    if (!wide) {
        // The first battle ever: the hint over the battle.
        if (!enterBattle(s)) {
            std::fprintf(stderr, "the battle did not start\n");
            return 1;
        }
        s.run(2.5f);
        s.shot("hud_first_battle.png");
    } else {
        eng::Prefs::setInt(game::dataBase::firstEnterGame, 1);
        if (!enterBattle(s)) {
            std::fprintf(stderr, "the battle did not start\n");
            return 1;
        }
    }
    s.run(4.0f);

    // Thumbs down: the joystick pushed up and to the right, fire held.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    eng::Input::injectTouch(0, eng::TouchPhase::Began, w * 0.16f, h * 0.3f);
    eng::Vector2 fire = pixelOf("right/attack");
    eng::Input::injectTouch(1, eng::TouchPhase::Began, fire.x, fire.y);
    s.engine().step(ShotSession::kDt);
    eng::Input::injectTouch(0, eng::TouchPhase::Moved, w * 0.16f + 0.05f * h, h * 0.3f + 0.08f * h);
    s.run(0.3f);
    s.shot("hud_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    eng::Input::injectTouch(0, eng::TouchPhase::Ended, w * 0.2f, h * 0.38f);
    eng::Input::injectTouch(1, eng::TouchPhase::Ended, fire.x, fire.y);
    s.run(0.2f);

    if (!wide) {
        if (auto* wrap = game::WeaponWrapControl::instance.get()) wrap->Enter();
        s.run(0.1f);
        s.shot("hud_weapons.png");
        if (auto* wrap = game::WeaponWrapControl::instance.get()) wrap->Leave();
        s.run(0.3f);
        // Combat: a hit taken from the player's left (and a little behind), a head hit given.
        game::battleM* bm = game::battleM::instance.get();
        kit::FPSPlayer* player = bm ? bm->m_FPSPlayer.get() : nullptr;
        if (player) {
            eng::SceneObject* from = eng::SceneObject::create("Attacker");
            from->transform().setPosition(player->transform().position() - player->transform().right() * 8.0f -
                                          player->transform().forward() * 2.0f);
            player->ApplyDamage(6, &from->transform());
        }
        if (auto* marker = game::HitMarker::instance.get()) marker->show(game::HitKind::Head);
        s.run(0.05f);
        s.shot("hud_combat.png");
    }
    return s.failures() == 0 ? 0 : 1;
}
