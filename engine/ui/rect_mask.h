#pragma once
// Clips everything below its object to its rectangle, for drawing (a scissor
// rectangle in the draw list) and for hit testing: a scroll view's viewport
// carries one so that scrolled-out rows neither show nor take presses.
// The clip is the axis-aligned box around the rectangle's world corners.
#include "engine/core/component.h"

namespace eng {

class RectMask : public Component {
    VS_COMPONENT(RectMask)
};

}  // namespace eng
