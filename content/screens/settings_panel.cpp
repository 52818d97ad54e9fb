#include "content/screens/screen_style.h"
#include "content/screens/screens.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_panel.h"
#include "game/player/setup_battle.h"

namespace content::screens {

namespace {

// One switch row: the caption on the left, the switch (named `name`) on the right.
void switchRow(eng::SceneObject* card, const char* name, const char* caption, const char* icon, float y,
               bool on) {
    auto* row = eng::UiFactory::object(std::string(name) + "Row", card, {0, y}, {560, 60});
    panel("Background", row, {0, 0}, {560, 60}, style::kPanelLight);
    eng::UiFactory::image("Icon", row, {-244, 0}, {34, 34}, std::string("UI/Sprites/") + icon, style::kGold)
        ->raycastTarget = false;
    auto* c = label("Caption", row, {-70, 0}, {300, 50}, caption, 28, style::kText);
    c->alignment = eng::TextAnchor::MiddleLeft;
    // The switch is a direct child of the panel, where the panel looks it up.
    onOffSwitch(name, card, {230, y}, 48, on);
}

}  // namespace

eng::SceneObject* buildSettingsPanel(eng::SceneObject* root) {
    auto* canvas = eng::UiFactory::canvas("SettingsCanvas", root, eng::RenderMode::ScreenSpaceOverlay, 25);
    auto* o = eng::UiFactory::stretched("setupBattle", canvas);

    // "bg": the dimmed backdrop; a tap on it closes the panel.
    eng::Image* bg = backdrop("bg", o, style::kDim);
    auto* bgButton = bg->gameObject()->addComponent<eng::Button>();
    bgButton->targetGraphic = bg;
    bgButton->navigation.mode = eng::Navigation::Mode::None;

    panel("Card", o, {0, 0}, {640, 600}, style::kPanel);
    label("Title", o, {0, 250}, {640, 70}, "PAUSED", 56, style::kGold, true);

    // "Sensitivity": the look speed, 0 ... 100 in notches, the notch in its "Text".
    auto* sensRow = eng::UiFactory::object("SensitivityRow", o, {0, 160}, {560, 80});
    panel("Background", sensRow, {0, 0}, {560, 80}, style::kPanelLight);
    eng::UiFactory::image("Icon", sensRow, {-244, 10}, {34, 34}, "UI/Sprites/crosshair", style::kGold)
        ->raycastTarget = false;
    auto* cap = label("Caption", sensRow, {-120, 18}, {200, 36}, "Look speed", 24, style::kMuted);
    cap->alignment = eng::TextAnchor::MiddleLeft;
    eng::Slider* slider = eng::UiFactory::slider("Sensitivity", o, {20, 146}, {380, 22});
    slider->setValueWithoutNotify(game::setupBattle::kStartSlider);
    label("Text", slider->gameObject(), {236, 14}, {70, 40}, "20", 30, style::kText, true);

    switchRow(o, "Toggle", "Music", "play", 75, true);
    switchRow(o, "Toggle1", "Vibration", "heart", 10, true);
    switchRow(o, "ToggleShootLeft", "Left fire button", "bullet", -55, false);
    switchRow(o, "ToggleAssist", "Aim assist", "crosshair", -120, true);

    button("back", o, {-150, -220}, {240, 84}, "HOME", style::kButtonDark, "home");
    auto* resume = button("close", o, {150, -220}, {240, 84}, "RESUME", style::kButton, "play");

    // The pad and the keys start on RESUME, and Cancel resumes.
    auto* nav = o->addComponent<eng::UiPanel>();
    auto* resumeButton = resume->getComponent<eng::Button>();
    nav->firstSelected.emplace_back(resumeButton);
    nav->cancelButton = resumeButton;

    o->addComponent<game::setupBattle>();
    return canvas;
}

}  // namespace content::screens
