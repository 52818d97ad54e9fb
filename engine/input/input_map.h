#pragma once
// The mapping table from named buttons and axes to keys, mouse buttons, mouse
// movement and joystick axes. Key names are lower case ("w", "left shift",
// "escape", "space", "1", "f1"); mouse buttons are "mouse 0" (left), "mouse 1"
// (right) and "mouse 2" (middle). Several entries may share a name: the axis
// reads the entry with the largest value, the button is held when any is.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class AxisSource { Keys, MouseX, MouseY, MouseWheel, Joystick };

struct AxisBinding {
    std::string name;
    AxisSource source = AxisSource::Keys;
    std::string negative, positive, altNegative, altPositive;
    float sensitivity = 3.0f;  // keys: units per second toward the target; mouse: per pixel / wheel step
    float gravity = 3.0f;      // keys: units per second back to 0 when released
    float dead = 0.001f;
    bool snap = true;  // keys: jump to 0 when the opposite direction is pressed
    bool invert = false;
    int joystickAxis = 0;
};

class InputMap {
  public:
    static const std::vector<AxisBinding>& bindings();
    static void setBindings(std::vector<AxisBinding> b);
    // Grows with every setBindings (what a reader keeps about the table is
    // good while it stands).
    static uint64_t generation();
    // The standard table: "Horizontal", "Vertical", "Mouse X", "Mouse Y",
    // "Mouse ScrollWheel", "Fire1"..."Fire3", "Jump", "Submit", "Cancel", and the
    // first-person desktop scheme ("Forward", "Back", "Left", "Right", "Fire",
    // "Zoom", "Reload", "Crouch", "Sprint", "Select Weapon 1"..., joystick axes).
    static std::vector<AxisBinding> defaults();
    static void restoreDefaults() { setBindings(defaults()); }
    static bool has(std::string_view name);
};

// "Left Shift" -> "left shift"; a few aliases ("esc" -> "escape", "enter" -> "return").
std::string normalizeKeyName(std::string_view name);

}  // namespace eng
