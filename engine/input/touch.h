#pragma once
// One finger on the screen as the game reads it in a frame.
#include "engine/core/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Direct: a finger on a touch screen (or a scripted one); Mouse: the left mouse
// button standing in for a finger.
enum class TouchType { Direct, Mouse };

struct Touch {
    int fingerId = -1;
    Vector2 position;       // pixels, origin bottom-left
    Vector2 rawPosition;    // where the finger came down
    Vector2 deltaPosition;  // movement since the last frame
    float deltaTime = 0;    // seconds since the touch last changed
    TouchPhase phase = TouchPhase::Canceled;
    int tapCount = 0;
    TouchType type = TouchType::Direct;
};

const char* touchPhaseName(TouchPhase p);

}  // namespace eng
