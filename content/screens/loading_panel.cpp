/*
 * Builds the loading screen as one tree: a canvas, a stretched panel, its decoration, and then the
 * game component that runs it. The component goes on after the children exist and receives the dot
 * container and the dot template through its fields. The caller gets the canvas back, not the
 * panel.
 */
#include "content/screens/screen_style.h"
#include "content/screens/screens.h"
#include "content/templates/resource_paths.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "game/battle/loading.h"

namespace content::screens {

eng::SceneObject* buildLoadingPanel(eng::SceneObject* root) {
    auto* canvas = eng::UiFactory::canvas("LoadingCanvas", root, eng::RenderMode::ScreenSpaceOverlay, 30);
    auto* panelObj = eng::UiFactory::stretched("loading", canvas);
    // Alpha 1 makes this backdrop opaque, so nothing drawn beneath the panel shows through during
    // a load.
    backdrop("Background", panelObj, eng::Color{0.04f, 0.05f, 0.08f, 1.0f});
    // A horizon band and the game's name, so the wait looks like part of the game.
    eng::UiFactory::image("Band", panelObj, {0, 40}, {1280, 220}, "", eng::Color{0.1f, 0.13f, 0.2f, 1})
        ->raycastTarget = false;
    label("Title", panelObj, {0, 80}, {900, 90}, "VELTRANE STRIKE", 72, style::kGold, true);
    label("Subtitle", panelObj, {0, 10}, {900, 40}, "Get ready", 30, style::kMuted);
    label("Loading", panelObj, {0, -180}, {400, 40}, "LOADING", 26, style::kText, true);
    // The empty track the dots fill, from x = -455 to +455.
    panel("Track", panelObj, {0, -230}, {950, 30}, eng::Color{1, 1, 1, 0.08f});
    // Same centre and size as the track, whose ends lie at -475 and +475, so a dot at x = -455
    // keeps 20 units from the left end.
    auto* dots = eng::UiFactory::object("root", panelObj, {0, -230}, {950, 30});
    label("Tip", panelObj, {0, -290}, {1100, 36},
          "Tip: aim for the head — head shots are counted on the results screen", 22, style::kMuted);

    auto* l = panelObj->addComponent<game::loading>();
    l->root = dots;
    l->dotTemplate = eng::Resources::loadTemplate(paths::kLoadingPoint);
    return canvas;
}

}  // namespace content::screens
