/*
 * Builds the two screens that can follow a fight, the results and the revive offer, as siblings on
 * one canvas. Each is a stretched object filled with widgets, then given its navigation panel and,
 * last, the game component that drives it. That component finds the widgets by object name, so the
 * names here are a contract with the game code, while positions and colours can change freely. The
 * figures written here are only starting text.
 */
#include "content/screens/screen_style.h"
#include "content/screens/screens.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_panel.h"
#include "game/battle/revive.h"
#include "game/battle/settlement.h"

namespace content::screens {

using eng::Vector2;

namespace {

// One statistics row: a caption on the left, the figure (named `name`) on the right.
void statRow(eng::SceneObject* parent, const char* name, const char* caption, const char* icon, float y,
             const std::string& value, eng::Color valueColor) {
    // The "Row" suffix keeps the strip's name apart from the figure's, so a lookup of "KillNum"
    // cannot hit "KillNumRow". Row and figure have different parents but line up, since the row
    // sits at x = 0: the caption spans -170 to 50 and the figure 50 to 230, the row's right edge.
    auto* row = eng::UiFactory::object(std::string(name) + "Row", parent, {0, y}, {460, 50});
    panel("Background", row, {0, 0}, {460, 50}, style::kPanelLight);
    eng::UiFactory::image("Icon", row, {-200, 0}, {32, 32}, std::string("UI/Sprites/") + icon, valueColor)
        ->raycastTarget = false;
    auto* c = label("Caption", row, {-60, 0}, {220, 44}, caption, 26, style::kMuted);
    c->alignment = eng::TextAnchor::MiddleLeft;
    // The figure is a direct child of "StatisticsNum", as the results screen looks it up.
    auto* v = label(name, parent, {140, y}, {180, 44}, value, 32, valueColor, true);
    v->alignment = eng::TextAnchor::MiddleRight;
}

void buildSettlement(eng::SceneObject* canvas) {
    auto* o = eng::UiFactory::stretched("settlement", canvas);
    backdrop("Dim", o, style::kDim);
    panel("Card", o, {0, 10}, {820, 600}, style::kPanel);

    // Banners: "win" and "lose".
    auto* win = eng::UiFactory::object("win", o, {0, 252}, {820, 100});
    label("Title", win, {0, 0}, {820, 90}, "VICTORY", 72, style::kGold, true);
    // Shares the place of the "win" banner, so showing one means hiding the other.
    auto* lose = eng::UiFactory::object("lose", o, {0, 252}, {820, 100});
    label("Title", lose, {0, 0}, {820, 90}, "DEFEAT", 72, style::kLose, true);
    label("Hint", lose, {0, -46}, {820, 28}, "The enemy held the ground. Try again!", 22, style::kMuted);

    // Stars: slot i is a dark star; its child 0, drawn over it, is the lit one.
    auto* starsRow = eng::UiFactory::object("stars", o, {0, 138}, {420, 110});
    // Slots are named "0" to "2" from left to right, at x = -120, 0 and 120. The middle star is
    // larger and raised: 100 units at y = 8, against 84 units at y = -6 for its neighbours.
    for (int i = 0; i < 3; ++i) {
        const float x = (i - 1) * 120.0f;
        const float size = i == 1 ? 100.0f : 84.0f;
        const float y = i == 1 ? 8.0f : -6.0f;
        auto* slot = eng::UiFactory::image(std::to_string(i), starsRow, {x, y}, {size, size},
                                           "UI/Sprites/star", eng::Color{0.2f, 0.22f, 0.28f, 1});
        slot->raycastTarget = false;
        // Same size as the slot and centred on it, so it covers the dark star completely when
        // active.
        eng::UiFactory::image("light", slot->gameObject(), {0, 0}, {size, size}, "UI/Sprites/star")
            ->raycastTarget = false;
    }

    // "StatisticsNum": kills, head shots, gold.
    auto* stats = eng::UiFactory::object("StatisticsNum", o, {-130, -10}, {460, 190});
    // Rows are 60 units apart and 50 high, which leaves a gap of 10 between them.
    statRow(stats, "KillNum", "Kills", "crosshair", 62, "0/0", style::kText);
    statRow(stats, "HeadShootNum", "Head shots", "crosshair", 2, "0", style::kLose);
    statRow(stats, "GoldNum", "Gold", "coin", -58, "0", style::kGold);

    // "addRoot": the rewarded-video offer with its countdown ring.
    auto* add = eng::UiFactory::object("addRoot", o, {255, -10}, {200, 200});
    // A CanvasGroup lets the whole offer be faded or made inert as one, without touching each
    // widget.
    add->addComponent<eng::CanvasGroup>();
    auto* ring =
        eng::UiFactory::image("addRunImage", add, {0, 12}, {180, 180}, "UI/Sprites/ring_thick", style::kGold);
    // As a radial fill, the ring shows an arc that starts at the top and whose length follows
    // fillAmount. It is 180 units wide around a button of 140, so a rim of 20 stays visible on
    // each side.
    ring->type = eng::Image::Type::Filled;
    ring->fillMethod = eng::Image::FillMethod::Radial360;
    ring->fillOrigin = eng::Image::Radial360Top;
    ring->raycastTarget = false;
    // Given no caption, because its face is composed by hand below. The labels and the coin are
    // not raycast targets, so a tap on them still reaches the button.
    auto* addButton = button("addButton", add, {0, 12}, {140, 140}, "", style::kButton);
    label("Times", addButton, {0, 18}, {140, 50}, "x5", 48, eng::Color{0.12f, 0.11f, 0.1f, 1}, true);
    eng::UiFactory::image("Coin", addButton, {-22, -30}, {30, 30}, "UI/Sprites/coin")->raycastTarget = false;
    label("Ad", addButton, {16, -30}, {60, 30}, "AD", 22, eng::Color{0.12f, 0.11f, 0.1f, 1}, true);
    label("Caption", add, {0, -96}, {240, 30}, "Watch a video", 22, style::kMuted);

    // The ways on.
    auto* home = button("backHome", o, {-250, -225}, {210, 84}, "HOME", style::kButtonDark, "home");
    auto* retry = button("restart", o, {0, -225}, {210, 84}, "RETRY", style::kButtonDark, "arrow");
    auto* next = button("nextLevel", o, {250, -225}, {230, 84}, "NEXT", style::kButton, "play");
    // The pad and the keys start on NEXT (RETRY after a defeat); Cancel goes home.
    auto* nav = o->addComponent<eng::UiPanel>();
    // The order of the two entries matters: NEXT is listed ahead of RETRY, which is the choice
    // left after a defeat.
    nav->firstSelected.emplace_back(next->getComponent<eng::Button>());
    nav->firstSelected.emplace_back(retry->getComponent<eng::Button>());
    nav->cancelButton = home->getComponent<eng::Button>();

    // The reward gun's panel goes here (filled by its own screen).
    eng::UiFactory::object("rewardGun", o, {0, -300}, {600, 40});

    // Stays last: the component looks its children up by name when it wakes, so widgets added
    // after it could be missed.
    o->addComponent<game::settlement>();
}

void buildRevive(eng::SceneObject* canvas) {
    auto* o = eng::UiFactory::stretched("Revive", canvas);
    backdrop("Dim", o, eng::Color{0.25f, 0.0f, 0.0f, 0.55f});
    panel("Card", o, {0, 0}, {560, 460}, style::kPanel);
    label("Title", o, {0, 185}, {560, 70}, "REVIVE?", 60, style::kGold, true);
    label("Reason", o, {0, 128}, {560, 32}, "You were killed", 26, style::kText);
    auto* ring = eng::UiFactory::image("Ring", o, {0, 25}, {160, 160}, "UI/Sprites/ring_thick", style::kLose);
    ring->raycastTarget = false;
    // Shares the ring's centre and size, which keeps the number in the middle of the circle.
    label("textCount", o, {0, 25}, {160, 160}, "5", 80, style::kText, true);
    eng::UiFactory::image("Heart", o, {-52, -80}, {40, 40}, "UI/Sprites/heart")->raycastTarget = false;
    auto* lives = label("textLifeNum", o, {30, -80}, {120, 44}, "x 0", 34, style::kText, true);
    // Left-aligned, so the text keeps its distance from the heart when the count gains a digit.
    lives->alignment = eng::TextAnchor::MiddleLeft;
    auto* revive = button("buttonRevive", o, {0, -165}, {300, 90}, "REVIVE", style::kButton, "heart");
    // No way back from the offer: it runs out by itself.
    o->addComponent<eng::UiPanel>()->firstSelected.emplace_back(revive->getComponent<eng::Button>());
    o->addComponent<game::Revive>();
}

}  // namespace

eng::SceneObject* buildResultsCanvas(eng::SceneObject* root) {
    auto* canvas = eng::UiFactory::canvas("ResultsCanvas", root, eng::RenderMode::ScreenSpaceOverlay, 20);
    buildSettlement(canvas);
    buildRevive(canvas);
    return canvas;
}

}  // namespace content::screens
