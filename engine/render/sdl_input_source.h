#pragma once
// Input from SDL: keyboard, mouse motion, buttons and wheel, window focus and
// size, quit requests, and (when asked) touch-screen fingers. Without touches
// the input system turns the left mouse button into a finger, so the touch
// controls work with a mouse (SDL also turns a touch screen's taps into mouse
// events then). Escape and the phone's back button both read as "escape".
// Positions are converted to drawable pixels with the origin at the bottom-left.
// Game controllers, plugged in or out at any time, become the "pad ..." keys
// and joystick axes of eng::Gamepads.
#include <cstdint>
#include <functional>
#include <map>

#include "engine/input/gamepad.h"
#include "engine/input/input_event.h"

namespace eng {

class Window;

class SdlInputSource : public InputSource {
  public:
    SdlInputSource(Window& window, bool exposeTouches);
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    void poll(std::vector<InputEvent>& out) override;

    // Called with the new drawable size after the window changed size.
    std::function<void(int width, int height)> onResize;
    bool minimized() const { return minimized_; }

  private:
    Vector2 toPixels(float x, float y) const;

    Window& window_;
    bool touches_;
    bool minimized_ = false;
    Gamepads pads_;
    std::map<int64_t, void*> controllers_;  // open SDL_GameController handles by instance id
    bool padsReady_ = false;
};

}  // namespace eng
