#include "content/screens/battle_only_view.h"
#include "content/screens/screen_style.h"
#include "content/screens/screens.h"
#include "content/templates/resource_paths.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_factory.h"
#include "game/battle/smallmap.h"
#include "game/battle/top_left_battle_ui.h"
#include "game/battle/top_time.h"

namespace content::screens {

using eng::Vector2;

namespace {

// Health bar, enemy counter, bullet counter and the auto-fire switch, in the top-left corner.
void buildTopLeft(eng::SceneObject* canvas) {
    auto* o = eng::UiFactory::object("topLeftBattleUI", canvas, {}, {430, 132});
    anchorTo(o, {0, 1}, {24, -18});
    panel("Background", o, {0, 0}, {430, 132});

    // "hp": heart, bar and number.
    auto* hp = eng::UiFactory::object("hp", o, {0, 36}, {410, 40});
    eng::UiFactory::image("heart", hp, {-186, 0}, {30, 30}, "UI/Sprites/heart")->raycastTarget = false;
    panel("frame", hp, {2, 0}, {280, 26}, eng::Color{0, 0, 0, 0.55f});
    auto* green =
        eng::UiFactory::image("green", hp, {-134, 0}, {272, 18}, "", game::topLeftBattleUI::kHealthy);
    auto* grt = eng::RectTransform::of(green->gameObject());
    grt->setPivot({0, 0.5f});
    grt->setAnchoredPosition({-134, 0});
    green->raycastTarget = false;
    label("number", hp, {180, 0}, {60, 36}, "100", 26, style::kText, true);

    // "enemy": kills of the level's total.
    auto* enemy = eng::UiFactory::object("enemy", o, {-110, -22}, {190, 44});
    eng::UiFactory::image("icon", enemy, {-70, 0}, {32, 32}, "UI/Sprites/crosshair", style::kLose)
        ->raycastTarget = false;
    auto* et = label("Text", enemy, {14, 0}, {140, 40}, "0/0", 28, style::kText, true);
    et->alignment = eng::TextAnchor::MiddleLeft;

    // "bullet": rounds in the magazine and in reserve.
    auto* bullet = eng::UiFactory::object("bullet", o, {70, -22}, {170, 44});
    eng::UiFactory::image("icon", bullet, {-66, 0}, {30, 30}, "UI/Sprites/bullet", style::kGold)
        ->raycastTarget = false;
    auto* bt = label("Text", bullet, {16, 0}, {130, 40}, "0/0", 28, style::kText, true);
    bt->alignment = eng::TextAnchor::MiddleLeft;

    // "autoFire": the switch with its caption.
    eng::Toggle* toggle = onOffSwitch("autoFire", o, {176, -14}, 40, true);
    // Played in battle, not part of a menu: the pad's direction pad is the battle's there.
    toggle->navigation.mode = eng::Navigation::Mode::None;
    label("Label", toggle->gameObject(), {0, -32}, {90, 18}, "AUTO", 15, style::kMuted, true);

    o->addComponent<game::topLeftBattleUI>();
}

// The level timer, at the top centre.
void buildTimer(eng::SceneObject* canvas) {
    auto* o = eng::UiFactory::object("topTime", canvas, {}, {150, 56});
    anchorTo(o, {0.5f, 1}, {0, -16});
    panel("Background", o, {0, 0}, {150, 56});
    eng::UiFactory::image("clock", o, {-48, 0}, {26, 26}, "UI/Sprites/ring", style::kGold)->raycastTarget =
        false;
    label("Text", o, {14, 0}, {100, 50}, "0:00", 34, style::kText, true);
    o->addComponent<game::topTime>();
}

// The minimap in the top-right corner: dots under "point", the player at the centre facing up.
void buildMinimap(eng::SceneObject* canvas) {
    auto* o = eng::UiFactory::object("smallmap", canvas, {}, {190, 190});
    anchorTo(o, {1, 1}, {-24, -18});
    auto* disc = eng::UiFactory::image("Background", o, {0, 0}, {190, 190}, "UI/Sprites/circle",
                                       eng::Color{0.05f, 0.08f, 0.1f, 0.7f});
    disc->raycastTarget = false;
    eng::UiFactory::image("rim", o, {0, 0}, {190, 190}, "UI/Sprites/ring", eng::Color{1, 1, 1, 0.35f})
        ->raycastTarget = false;
    // The dots are placed in world metres; shown at 0.6 canvas units a metre,
    // the farthest corner of the largest arena (about 155 m) stays inside the disc.
    eng::UiFactory::object("point", o, {0, 0}, {190, 190})->transform().setLocalScale({0.6f, 0.6f, 1});
    auto* me = eng::UiFactory::image("player", o, {0, 0}, {20, 20}, "UI/Sprites/arrow", style::kWin);
    me->gameObject()->transform().setLocalEulerAngles({0, 0, 90});  // the arrow points right: turn it up
    me->raycastTarget = false;
    auto* guide = eng::UiFactory::image("guider", o, {0, 0}, {14, 14}, "UI/Sprites/circle", style::kGold);
    guide->raycastTarget = false;
    guide->gameObject()->setActive(false);

    auto* map = o->addComponent<game::smallmap>();
    map->pointGuider = guide->gameObject();
    map->pointRed = eng::Resources::loadTemplate(paths::kPointRed);
}

}  // namespace

eng::SceneObject* buildStatusPanels(eng::SceneObject* root) {
    auto* canvas = eng::UiFactory::canvas("StatusCanvas", root, eng::RenderMode::ScreenSpaceOverlay, 10);
    buildTopLeft(canvas);
    buildTimer(canvas);
    buildMinimap(canvas);
    // The panels keep clear of display cut-outs.
    for (const char* name : {"topLeftBattleUI", "topTime", "smallmap"})
        if (eng::SceneObject* o = canvas->findChild(name)) o->addComponent<eng::SafeArea>();
    canvas->addComponent<BattleOnlyView>();
    return canvas;
}

}  // namespace content::screens
