#pragma once
// Game controllers in the standard layout (south face button "a", east "b",
// west "x", north "y", "back", "guide", "start", the two stick clicks, the
// shoulders and the direction pad) become input events: each button is a key
// named "pad <button>" ("pad a", "pad start", "pad dpup"...), and the sticks,
// triggers and direction pad are the joystick axes of the input map:
//   0, 1  left stick x, y   (y up)
//   2, 3  right stick x, y  (y up)
//   4, 5  left and right trigger, 0 to 1
//   6, 7  direction pad x, y (y up), -1, 0 or 1
// Any number of controllers may be connected at once (they add up); one that
// goes lets go of everything it held.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/input/input_event.h"

namespace eng {

class Gamepads {
  public:
    // The standard buttons in the layout's order (index = the platform's button number).
    static constexpr int kButtons = 15;
    static const std::array<const char*, kButtons>& buttonNames();
    // The standard axes in the layout's order: left x, left y, right x, right y,
    // left trigger, right trigger.
    static constexpr int kAxes = 6;

    void connected(int64_t pad, std::vector<InputEvent>& out);
    // Releases everything the pad held.
    void disconnected(int64_t pad, std::vector<InputEvent>& out);
    void button(int64_t pad, int index, bool down, std::vector<InputEvent>& out);
    // `value` in [-1, 1] as the device reports it (sticks' y grows downwards).
    void axis(int64_t pad, int index, float value, std::vector<InputEvent>& out);
    int count() const { return static_cast<int>(pads_.size()); }

  private:
    struct Pad {
        std::array<bool, kButtons> held{};
        std::array<float, kAxes> axes{};
    };
    void emitAxes(std::vector<InputEvent>& out);
    std::map<int64_t, Pad> pads_;
    std::array<float, 8> sent_{};
};

}  // namespace eng
