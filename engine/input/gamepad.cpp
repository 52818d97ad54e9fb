/*
 * Merges all connected pads into one set of buttons and axes and appends the resulting events to
 * the caller's list. Each pad's raw state is kept by id; button events compare the pads with each
 * other, and axis events compare the merged values with those last sent. A pad first seen through
 * a button or axis is connected on the spot, so its connect event comes first.
 */
#include "engine/input/gamepad.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Positions in buttonNames(); the range test in button() needs these four to stay consecutive.
constexpr int kDpadUp = 11, kDpadDown = 12, kDpadLeft = 13, kDpadRight = 14;

float clampUnit(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}
}  // namespace

const std::array<const char*, Gamepads::kButtons>& Gamepads::buttonNames() {
    static const std::array<const char*, kButtons> names{
        "pad a",         "pad b",         "pad x",         "pad y",          "pad back",
        "pad guide",     "pad start",     "pad leftstick", "pad rightstick", "pad leftshoulder",
        "pad rightshoulder", "pad dpup",  "pad dpdown",    "pad dpleft",     "pad dpright"};
    return names;
}

void Gamepads::connected(int64_t pad, std::vector<InputEvent>& out) {
    if (pads_.count(pad)) return;
    pads_[pad] = Pad{};
    InputEvent e;
    e.type = InputEvent::Type::PadConnected;
    e.finger = pad;
    out.push_back(e);
}

void Gamepads::disconnected(int64_t pad, std::vector<InputEvent>& out) {
    auto it = pads_.find(pad);
    if (it == pads_.end()) return;
    // Releases go out while the pad is still in the map, since button() would otherwise connect it
    // again.
    for (int b = 0; b < kButtons; ++b)
        if (it->second.held[b]) button(pad, b, false, out);
    pads_.erase(pad);
    // With the pad gone from the sums, any stick or trigger it held returns to what the other pads
    // give.
    emitAxes(out);
    InputEvent e;
    e.type = InputEvent::Type::PadDisconnected;
    e.finger = pad;
    out.push_back(e);
}

void Gamepads::button(int64_t pad, int index, bool down, std::vector<InputEvent>& out) {
    if (index < 0 || index >= kButtons) return;
    if (!pads_.count(pad)) connected(pad, out);
    Pad& p = pads_[pad];
    // A repeated state sends nothing.
    if (p.held[index] == down) return;
    p.held[index] = down;
    // Another pad holding the same button keeps it held.
    bool others = false;
    for (const auto& [id, q] : pads_)
        if (id != pad && q.held[index]) others = true;
    // If two pads press the same button, only the first press sends KeyDown and only the last
    // release sends KeyUp.
    if (!others) {
        InputEvent e;
        e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        e.key = buttonNames()[index];
        out.push_back(e);
    }
    // The d-pad acts both as keys and as axes 6 and 7.
    if (index >= kDpadUp && index <= kDpadRight) emitAxes(out);
}

void Gamepads::axis(int64_t pad, int index, float value, std::vector<InputEvent>& out) {
    if (index < 0 || index >= kAxes) return;
    if (!pads_.count(pad)) connected(pad, out);
    pads_[pad].axes[index] = clampUnit(value);
    emitAxes(out);
}

void Gamepads::emitAxes(std::vector<InputEvent>& out) {
    std::array<float, 8> v{};
    for (const auto& [id, p] : pads_) {
        // Sticks: y up for the game; triggers 0 to 1.
        const std::array<float, 6> a{p.axes[0], -p.axes[1], p.axes[2], -p.axes[3], std::max(p.axes[4], 0.0f),
                                     std::max(p.axes[5], 0.0f)};
        for (int i = 0; i < 6; ++i) v[i] += a[i];
        v[6] += (p.held[kDpadRight] ? 1.0f : 0.0f) - (p.held[kDpadLeft] ? 1.0f : 0.0f);
        v[7] += (p.held[kDpadUp] ? 1.0f : 0.0f) - (p.held[kDpadDown] ? 1.0f : 0.0f);
    }
    for (int i = 0; i < 8; ++i) {
        // Pads add up before clamping: 0.7 and 0.6 give 1, while 1 and -1 cancel out.
        const float c = clampUnit(v[i]);
        // Exact comparison is enough, as an unchanged input yields the same sum; this keeps idle
        // axes silent.
        if (c == sent_[i]) continue;
        sent_[i] = c;
        InputEvent e;
        e.type = InputEvent::Type::PadAxis;
        e.button = i;
        e.value = c;
        out.push_back(e);
    }
}

}  // namespace eng
