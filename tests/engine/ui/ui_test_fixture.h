#pragma once
// A running engine with an empty scene and a 1280 x 720 screen, plus helpers to
// tap and drag through the event system.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"

namespace eng::testing {

class UiTest : public ::testing::Test {
  protected:
    Engine engine;

    void SetUp() override { Screen::setResolution(1280, 720); }
    void TearDown() override { Screen::reset(); }

    UiEventSystem& ui() { return UiEventSystem::get(); }
    void frame() { engine.step(1.0f / 60.0f); }

    void down(int id, Vector2 p) { ui().submit({id, p, UiPointerPhase::Began}); }
    void moveTo(int id, Vector2 p) { ui().submit({id, p, UiPointerPhase::Moved}); }
    void up(int id, Vector2 p) { ui().submit({id, p, UiPointerPhase::Ended}); }
    // A press at `from`, moved to `to` in `steps` samples, released there.
    void drag(int id, Vector2 from, Vector2 to, int steps = 8) {
        down(id, from);
        for (int i = 1; i <= steps; ++i) moveTo(id, from + (to - from) * (static_cast<float>(i) / steps));
        up(id, to);
    }
    Vector2 centre(SceneObject* o) { return UiEventSystem::screenCenterOf(*RectTransform::of(o)); }
};

}  // namespace eng::testing
