/*
 * Installs a callback that turns the input system's touches into pointer samples and sends wheel
 * movement directly to scrollAt().
 */
#include "engine/ui/input_pointer_source.h"

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_event_system.h"

namespace eng {

namespace {
UiPointerPhase phaseOf(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return UiPointerPhase::Began;
        case TouchPhase::Moved:
            return UiPointerPhase::Moved;
        case TouchPhase::Stationary:
            return UiPointerPhase::Stationary;
        case TouchPhase::Ended:
            return UiPointerPhase::Ended;
        case TouchPhase::Canceled:
            return UiPointerPhase::Canceled;
    }
    // A value outside the enumerators ends the pointer as cancelled.
    return UiPointerPhase::Canceled;
}
}  // namespace

void installInputPointerSource(UiEventSystem& ui) {
    // The callback holds ui by reference, so it must not run after ui is destroyed.
    ui.setPointerSource([&ui](std::vector<UiPointerEvent>& out) {
        Engine* e = Engine::current();
        // Looked up on each call; without an engine or input system, no samples are added.
        InputSystem* in = e ? e->findSystem<InputSystem>() : nullptr;
        if (!in) return;
        for (const Touch& t : in->touches()) out.push_back({t.fingerId, t.position, phaseOf(t.phase)});
        Vector2 wheel = in->mouseScrollDelta();
        if (in->mousePresent() && wheel != Vector2{}) ui.scrollAt(in->mousePosition(), wheel);
    });
}

}  // namespace eng
