/*
 * Holds the one process-wide table that ties names of buttons and axes to keys, mouse and joystick
 * inputs. Small builder functions make the rows of the default table, which is put in place the
 * first time the table is used. Replacing the table normalizes its key names and raises a
 * generation number, by which InputSystem notices that what it worked out for the old rows no
 * longer holds. Names may repeat, so readers must go through every row instead of stopping at the
 * first match.
 */
#include "engine/input/input_map.h"

#include <atomic>

#include <cctype>

namespace eng {
namespace {
AxisBinding keys(const char* name, const char* neg, const char* pos, const char* altNeg = "",
                 const char* altPos = "") {
    AxisBinding b;
    b.name = name;
    b.negative = neg;
    b.positive = pos;
    b.altNegative = altNeg;
    b.altPositive = altPos;
    return b;
}
// A button is a key axis with only positive keys. At 1000 units per second a frame of 16 ms allows
// a step of 16, so the smoothed value goes from 0 to 1, or back, within one frame.
AxisBinding button(const char* name, const char* key, const char* alt = "") {
    AxisBinding b = keys(name, "", key, "", alt);
    b.sensitivity = 1000;
    b.gravity = 1000;
    return b;
}
AxisBinding mouse(const char* name, AxisSource s, float sensitivity) {
    AxisBinding b;
    b.name = name;
    b.source = s;
    b.sensitivity = sensitivity;
    b.dead = 0;
    return b;
}
AxisBinding joystick(const char* name, int axis) {
    AxisBinding b;
    b.name = name;
    b.source = AxisSource::Joystick;
    b.joystickAxis = axis;
    // Stick readings smaller than this count as 0: 0.18 reads as 0, while 0.2 passes as 0.2
    // because the rest of the range is not rescaled.
    b.dead = 0.19f;
    b.sensitivity = 1;
    return b;
}

// Built on first use, so it does not depend on the order in which static objects are initialized.
// The defaults go in without normalizing, so key names in defaults() must already be in normalized
// form.
std::vector<AxisBinding>& table() {
    static std::vector<AxisBinding> t = InputMap::defaults();
    return t;
}

// Starts at 1, which leaves 0 free for InputSystem to mean "no generation" in restingGeneration_.
std::atomic<uint64_t> g_generation{1};
}  // namespace

std::vector<AxisBinding> InputMap::defaults() {
    std::vector<AxisBinding> t = {
        keys("Horizontal", "a", "d", "left", "right"),
        keys("Vertical", "s", "w", "down", "up"),
        mouse("Mouse X", AxisSource::MouseX, 0.1f),
        mouse("Mouse Y", AxisSource::MouseY, 0.1f),
        mouse("Mouse ScrollWheel", AxisSource::MouseWheel, 0.1f),
        mouse("Mouse Scroll Wheel", AxisSource::MouseWheel, 0.1f),
        button("Fire1", "left ctrl", "mouse 0"),
        button("Fire2", "left alt", "mouse 1"),
        button("Fire3", "left shift", "mouse 2"),
        button("Jump", "space"),
        button("Submit", "return", "keypad enter"),
        button("Cancel", "escape"),
        // First-person desktop scheme.
        button("Forward", "w", "up"),
        button("Back", "s", "down"),
        button("Left", "a", "left"),
        button("Right", "d", "right"),
        button("Fire", "mouse 0"),
        button("Zoom", "mouse 1"),
        button("Reload", "r"),
        button("Fire Mode", "b"),
        button("Crouch", "c"),
        button("Prone", "x"),
        button("Sprint", "left shift"),
        button("Lean Left", "q"),
        button("Lean Right", "e"),
        button("Use", "f"),
        button("Toggle Camera", "v"),
        button("Melee Attack", "mouse 2", "k"),
        button("Toggle Flashlight", "l"),
        button("Holster Weapon", "h"),
        button("Drop Weapon", "g"),
        button("Bullet Time", "t"),
        button("Toggle Deadzone Aiming", "y"),
        button("Help", "f1"),
        button("Main Menu", "tab"),
        button("Pause", "p"),
        button("Select Next Weapon", "]"),
        button("Select Previous Weapon", "["),
        button("Select Next Grenade", "n"),
        // Game controllers (see gamepad.h): the face buttons, shoulders and stick clicks.
        button("Jump", "pad a"),
        button("Crouch", "pad b"),
        button("Reload", "pad x"),
        button("Sprint", "pad leftstick"),
        button("Melee Attack", "pad rightstick"),
        button("Select Next Weapon", "pad rightshoulder"),
        button("Pause", "pad start"),
        button("Submit", "pad a"),
        button("Cancel", "pad b"),
        joystick("Joystick Move X", 0),
        joystick("Joystick Move Y", 1),
        joystick("Joystick Look X", 2),
        joystick("Joystick Look Y", 3),
        joystick("Xbox L Trigger", 4),
        joystick("Xbox R Trigger", 5),
        joystick("Xbox Dpad X", 6),
        joystick("Xbox Dpad Y", 7),
    };
    for (int i = 1; i <= 10; ++i) {
        // The digit row ends in 0, so i = 10 gives key "0" and the name "Select Weapon 0", after 1
        // to 9.
        std::string key = std::to_string(i % 10);
        AxisBinding b = button("", "");
        b.name = "Select Weapon " + key;
        b.positive = key;
        t.push_back(b);
    }
    return t;
}

const std::vector<AxisBinding>& InputMap::bindings() {
    return table();
}

void InputMap::setBindings(std::vector<AxisBinding> b) {
    // Lookups compare key names as plain strings, so an alias such as "Esc" must become "escape"
    // here or it would never match a held key. Empty slots stay empty.
    for (AxisBinding& a : b) {
        a.negative = normalizeKeyName(a.negative);
        a.positive = normalizeKeyName(a.positive);
        a.altNegative = normalizeKeyName(a.altNegative);
        a.altPositive = normalizeKeyName(a.altPositive);
    }
    // This replaces all rows: references to single bindings taken earlier end here, though the
    // reference from bindings() still names the table.
    table() = std::move(b);
    ++g_generation;
}

uint64_t InputMap::generation() {
    return g_generation.load(std::memory_order_relaxed);
}

// Compares the exact name, including case, and logs nothing when it is absent, unlike the readers
// in InputSystem.
bool InputMap::has(std::string_view name) {
    for (const AxisBinding& b : table())
        if (b.name == name) return true;
    return false;
}

std::string normalizeKeyName(std::string_view name) {
    std::string s;
    s.reserve(name.size());
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char may hold.
    for (char c : name) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Aliases are compared after lowering the case and must match the whole name: "Back" becomes
    // "escape", but "pad back" stays. No result is itself an alias, so normalizing twice changes
    // nothing.
    if (s == "esc") return "escape";
    if (s == "enter") return "return";
    if (s == "ctrl") return "left ctrl";
    if (s == "shift") return "left shift";
    if (s == "alt") return "left alt";
    if (s == "left control") return "left ctrl";
    if (s == "right control") return "right ctrl";
    if (s == "ac back" || s == "back") return "escape";
    return s;
}

}  // namespace eng
