// weapon_shots: every weapon of the weapon order in hand, for review. Starts
// the first Normal level with a fresh profile in a temporary folder, hides the
// HUD, puts each carried-or-not weapon in hand in turn and writes, into <out>:
//   weapons_in_hand.png   one tile per weapon (slot order, left to right)
//   weapon_<name>.png     with --each: every weapon at the full window size
//
//   SDL_VIDEODRIVER=offscreen build/<dir>/tools/weapon_shots docs/images [--each]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/shot_session.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "engine/render/rgba_image.h"
#include "game/battle/battle_flow.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "kit/player_weapons.h"
#include "kit/weapon_behavior.h"

namespace fs = std::filesystem;
using tools::ShotSession;

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr int kColumns = 6;
constexpr int kTileW = 320, kTileH = 180;

// Box-filters `src` down into the tile at (tx, ty) of `sheet`.
void blitHalf(const eng::RgbaImage& src, eng::RgbaImage& sheet, int tx, int ty) {
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        int sx = std::min(src.width - 1, x * 2 + dx), sy = std::min(src.height - 1, y * 2 + dy);
                        sum += src.rgba[(static_cast<size_t>(sy) * src.width + sx) * 4 + c];
                    }
                size_t at = (static_cast<size_t>(ty + y) * sheet.width + (tx + x)) * 4 + c;
                sheet.rgba[at] = static_cast<uint8_t>(sum / 4);
            }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = argc > 1 ? argv[1] : "docs/images";
    const bool each = argc > 2 && std::strcmp(argv[2], "--each") == 0;
    ShotSession s("vs-weapon-shots");
    if (!s.profileReady()) return 1;
    eng::Prefs::setInt(game::dataBase::firstEnterGame, 1);
    if (!s.start(out, kWidth, kHeight)) return 1;
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    if (game::dataBase* db = game::dataBase::m_this.get()) db->SetLastLevel(0);
    game::BattleFlow::startGame();
    if (!s.runUntil(15.0f, [] { return kit::PlayerWeapons::m_this.get() && game::battleUI::instance.get(); })) {
        std::fprintf(stderr, "the battle did not start\n");
        return 1;
    }
    s.run(4.0f);
    kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get();
    if (game::battleUI* hud = game::battleUI::instance.get()) hud->gameObject()->setActive(false);

    std::vector<int> slots;
    for (int i = 0; i < kit::PlayerWeapons::kSlotCount; ++i)
        if (pw->behaviorAt(i)) slots.push_back(i);
    const int rows = (static_cast<int>(slots.size()) + kColumns - 1) / kColumns;
    eng::RgbaImage sheet;
    sheet.width = kColumns * kTileW;
    sheet.height = rows * kTileH;
    sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 30);

    for (size_t n = 0; n < slots.size(); ++n) {
        kit::WeaponBehavior* wb = pw->behaviorAt(slots[n]);
        wb->haveWeapon = true;
        pw->equipNow(slots[n]);
        s.run(0.6f);
        eng::RgbaImage img = s.engine().system<eng::Renderer>().capture();
        if (img.width != kWidth || img.height != kHeight) {
            std::fprintf(stderr, "capture failed for slot %d\n", slots[n]);
            return 1;
        }
        blitHalf(img, sheet, static_cast<int>(n % kColumns) * kTileW, static_cast<int>(n / kColumns) * kTileH);
        if (each) s.shot("weapon_" + wb->gameObject()->name() + ".png");
    }
    const fs::path file = out / "weapons_in_hand.png";
    const bool ok = sheet.writePng(file.string());
    std::printf("%s: %s\n", ok ? "wrote" : "FAILED", file.string().c_str());
    return ok && s.failures() == 0 ? 0 : 1;
}
