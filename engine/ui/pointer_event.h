#pragma once
// Pointer input as the interface sees it, and the handler base that widgets
// derive from to receive pointer events.
//
// Positions are screen pixels with the origin at the bottom-left. A finger keeps
// its id from Began to Ended; the mouse, when it is fed as a pointer, uses
// kMousePointerId.
#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {

class SceneObject;

enum class UiPointerPhase { Began, Moved, Stationary, Ended, Canceled };

// One pointer sample handed to the event system.
struct UiPointerEvent {
    int id = 0;
    Vector2 position;
    UiPointerPhase phase = UiPointerPhase::Began;
};

inline constexpr int kMousePointerId = -1;

enum class UiEventType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Scroll,
};
inline constexpr int kUiEventTypeCount = 10;

// What a handler is told about the pointer.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // now, pixels
    Vector2 delta;          // since the previous sample, pixels
    Vector2 pressPosition;  // where the press began
    Vector2 scrollDelta;    // wheel steps for Scroll
    int clickCount = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<SceneObject> pointerEnter;     // topmost raycast target under the pointer
    Ref<SceneObject> pointerPress;     // the object that took the press
    Ref<SceneObject> pointerDrag;      // the object that takes the drag
    Ref<SceneObject> rawPointerPress;  // the raycast target the press landed on
};

// Derive a component from this (besides eng::Component) to receive pointer
// events. The event system delivers an event to the first object, from the
// target up through its parents, with an active and enabled component whose
// handles(type) is true; every such component of that object gets it.
class UiPointerHandler {
  public:
    virtual ~UiPointerHandler() = default;
    virtual bool handles(UiEventType type) const = 0;
    virtual void onPointerEvent(UiEventType type, PointerEventData& data) = 0;
};

}  // namespace eng
