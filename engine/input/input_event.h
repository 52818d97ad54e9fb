#pragma once
// Raw input as sources deliver it, before the per-frame record is made.
// Positions are pixels with the origin at the bottom-left.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class TouchOrigin {
    Scripted,  // the finger number is the finger id
    Device,    // a touch screen finger; the system gives it the lowest free id
    Mouse      // the left mouse button as a finger
};

struct InputEvent {
    enum class Type {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        MouseMove,
        MouseButtonDown,
        MouseButtonUp,
        MouseWheel,
        Focus,
        PadAxis,          // joystick axis `button` of the input map set to `value`
        PadConnected,     // a game controller came (`finger` identifies it)
        PadDisconnected,  // and went
    };
    Type type = Type::KeyDown;
    // For touches, who made the finger. For mouse events, Scripted means "use
    // the position only" (motion is worked out, buttons press where the mouse
    // is); a Device mouse event brings its own motion and position.
    TouchOrigin origin = TouchOrigin::Scripted;
    int64_t finger = 0;
    Vector2 position;
    Vector2 delta;  // mouse motion (relative when the cursor is locked), wheel steps
    std::string key;
    int button = 0;
    bool focused = true;
    float value = 0;  // PadAxis
};

// A producer of raw events, polled once per frame before the record is made.
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void poll(std::vector<InputEvent>& out) = 0;
};

}  // namespace eng
