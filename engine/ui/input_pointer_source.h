#pragma once
// Feeds the event system from the input module: every touch of the frame's
// touch list (the left mouse button is one of them on the desktop) becomes a
// pointer sample with the touch's finger id, and the mouse wheel scrolls what
// lies under the mouse.
namespace eng {

class UiEventSystem;

void installInputPointerSource(UiEventSystem& ui);

}  // namespace eng
