/*
 * Builds a small overlay canvas holding one text line and attaches the component that drives the
 * counter.
 */
#include "content/screens/frame_counter.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/presentation/fps_show.h"

namespace content {

void addFrameCounter() {
    eng::SceneObject* canvas = eng::UiFactory::canvas("FpsCanvas", nullptr, eng::RenderMode::ScreenSpaceOverlay, 100);
    // Created without a parent, so the canvas itself must be kept across loads.
    eng::Engine::get().scenes().dontDestroyOnLoad(canvas);
    eng::SceneObject* box = eng::UiFactory::object("Fps", canvas, {-530, 340}, {200, 40});
    eng::Text* t = eng::UiFactory::text("Text", box, {}, {200, 40}, "fps:", 24, eng::Color{0.6f, 1, 0.6f, 1});
    t->alignment = eng::TextAnchor::MiddleLeft;
    // Keeps the label from taking presses meant for controls beneath it.
    t->raycastTarget = false;
    box->addComponent<game::fpsShow>();
}

}  // namespace content
