#pragma once
// What the game reads of touches, mouse, keys and named inputs this frame
// (static access to the running engine's InputSystem). Positions are pixels
// with the origin at the bottom-left. Key names are lower case: "w",
// "escape" (also the back key), "space", "left shift", "mouse 0"...
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input_event.h"
#include "engine/input/touch.h"

namespace eng {

class Input {
  public:
    static int touchCount();
    // The touch at `index` in this frame's list; out of range gives a logged
    // error and a Canceled touch with fingerId -1.
    static Touch getTouch(int index);
    static std::vector<Touch> touches();
    static bool touchSupported();

    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    // 0 left, 1 right, 2 middle.
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static bool mousePresent();

    static bool getKey(const std::string& name);
    static bool getKeyDown(const std::string& name);
    static bool getKeyUp(const std::string& name);
    static bool anyKey();
    static bool anyKeyDown();
    // The back key (Escape; the system back button on phones) went down this frame.
    static bool backPressed() { return getKeyDown("escape"); }

    // Named inputs of the mapping table (InputMap).
    static float getAxis(const std::string& name);
    static float getAxisRaw(const std::string& name);
    static bool getButton(const std::string& name);
    static bool getButtonDown(const std::string& name);
    static bool getButtonUp(const std::string& name);
    static void resetInputAxes();

    // The window (application) lost or regained the focus this frame; the
    // game pauses on the loss.
    static bool focusLost();
    static bool focusGained();
    static bool hasFocus();

    // Game controllers connected now (their buttons are keys "pad a"...,
    // their sticks and triggers joystick axes; see gamepad.h).
    static int gamepadCount();

    // Scripted source: events are applied at the start of the next frame.
    static void injectTouch(int finger, TouchPhase phase, float x, float y);
    static void injectKey(const std::string& name, bool down);
    static void injectMouseMove(float x, float y);
    static void injectMouseButton(int button, bool down);
    static void injectMouseWheel(float dx, float dy);
    static void injectFocus(bool focused);
    // Any raw event, as a device source would give it (a fake controller in tests).
    static void injectEvent(const InputEvent& e);
};

}  // namespace eng
