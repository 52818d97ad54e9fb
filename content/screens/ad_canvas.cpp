#include "content/screens/screen_style.h"
#include "content/screens/screens.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_factory.h"
#include "game/services/ad_sdk/ad_screen.h"

namespace content::screens {

eng::SceneObject* buildAdCanvas(eng::SceneObject* root) {
    auto* canvas = eng::UiFactory::canvas("AdCanvas", root, eng::RenderMode::ScreenSpaceOverlay, 100);

    // The full-screen advert: it takes every press while it shows.
    auto* p = eng::UiFactory::stretched("Panel", canvas);
    backdrop("Background", p, eng::Color{0.02f, 0.02f, 0.03f, 0.97f});
    panel("Card", p, {0, 20}, {760, 420}, eng::Color{0.13f, 0.12f, 0.2f, 1});
    label("Title", p, {0, 150}, {760, 90}, "TEST ADVERT", 76, style::kGold, true);
    label("Note", p, {0, 80}, {760, 40}, "Veltrane test ad network - not a real advert", 26, style::kMuted);
    auto* ring =
        eng::UiFactory::image("Ring", p, {0, -40}, {150, 150}, "UI/Sprites/ring_thick", style::kGold);
    ring->raycastTarget = false;
    label("Countdown", p, {0, -40}, {150, 150}, "5", 64, style::kText, true);
    label("Status", p, {0, -150}, {760, 40}, "", 26, style::kText);
    auto* close = button("Close", p, {0, 0}, {72, 72}, "", style::kButtonDark, "cross");
    anchorTo(close, {1, 1}, {-28, -28});
    // The close button is the advert's only control: selected first, and what Cancel presses.
    auto* nav = p->addComponent<eng::UiPanel>();
    auto* closeButton = close->getComponent<eng::Button>();
    nav->firstSelected.emplace_back(closeButton);
    nav->cancelButton = closeButton;

    // The banner strip, 320 x 50, moved to the top or the bottom by the advert screen.
    auto* banner = eng::UiFactory::object("Banner", canvas, {0, 335}, {320, 50});
    panel("Background", banner, {0, 0}, {320, 50}, eng::Color{0.13f, 0.12f, 0.2f, 0.95f});
    label("Text", banner, {0, 0}, {320, 50}, "TEST ADVERT banner", 20, style::kGold, true);

    canvas->addComponent<game::adsdk::AdScreen>();
    return canvas;
}

}  // namespace content::screens
