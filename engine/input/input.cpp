/*
 * Gives game code static access to the InputSystem of the running engine, looked up again on each
 * call through sys(). When no engine runs, state readers fall back to a neutral value such as
 * zero, false or an empty list. The inject functions fill in an InputEvent and hand it to queue(),
 * so scripted input passes through the same processing as device events instead of changing state
 * directly. Key readers normalize the name first, while names of buttons and axes must match the
 * mapping table exactly.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"
#include "engine/input/input_map.h"
#include "engine/input/input_system.h"

namespace eng {
namespace {
InputSystem* sys() {
    return InputSystem::current();
}

// Without an engine the event is logged and lost; it is not kept for an engine that starts later.
void queue(InputEvent e) {
    if (InputSystem* s = sys())
        s->queue(e);
    else
        log::warning("input: no engine is running; event dropped");
}
}  // namespace

int Input::touchCount() {
    InputSystem* s = sys();
    return s ? static_cast<int>(s->touches().size()) : 0;
}

Touch Input::getTouch(int index) {
    InputSystem* s = sys();
    // The index is a place in this frame's list, not a finger id: with only finger 5 down, index 0
    // is valid and index 5 is an error.
    if (!s || index < 0 || index >= static_cast<int>(s->touches().size())) {
        log::error("Input::getTouch: no touch at index ", index, " (", touchCount(), " touches)");
        return {};
    }
    return s->touches()[static_cast<size_t>(index)];
}

std::vector<Touch> Input::touches() {
    InputSystem* s = sys();
    return s ? s->touches() : std::vector<Touch>{};
}

bool Input::touchSupported() {
    return true;
}

Vector3 Input::mousePosition() {
    InputSystem* s = sys();
    return s ? Vector3(s->mousePosition()) : Vector3{};
}

Vector2 Input::mouseScrollDelta() {
    InputSystem* s = sys();
    return s ? s->mouseScrollDelta() : Vector2{};
}

bool Input::getMouseButton(int b) {
    return sys() && sys()->mouseButton(b);
}
bool Input::getMouseButtonDown(int b) {
    return sys() && sys()->mouseButtonDown(b);
}
bool Input::getMouseButtonUp(int b) {
    return sys() && sys()->mouseButtonUp(b);
}
bool Input::mousePresent() {
    return sys() && sys()->mousePresent();
}

bool Input::getKey(const std::string& name) {
    // Held keys are stored under normalized names, so "Left Control" must become "left ctrl"
    // before the lookup.
    return sys() && sys()->key(normalizeKeyName(name));
}
bool Input::getKeyDown(const std::string& name) {
    return sys() && sys()->keyDown(normalizeKeyName(name));
}
bool Input::getKeyUp(const std::string& name) {
    return sys() && sys()->keyUp(normalizeKeyName(name));
}
bool Input::anyKey() {
    return sys() && sys()->anyKey();
}
bool Input::anyKeyDown() {
    return sys() && sys()->anyKeyDown();
}

float Input::getAxis(const std::string& name) {
    // False asks for the smoothed value; getAxisRaw passes true to skip the smoothing of key axes.
    return sys() ? sys()->axis(name, false) : 0.0f;
}
float Input::getAxisRaw(const std::string& name) {
    return sys() ? sys()->axis(name, true) : 0.0f;
}
bool Input::getButton(const std::string& name) {
    return sys() && sys()->button(name);
}
bool Input::getButtonDown(const std::string& name) {
    return sys() && sys()->buttonDown(name);
}
bool Input::getButtonUp(const std::string& name) {
    return sys() && sys()->buttonUp(name);
}
void Input::resetInputAxes() {
    if (InputSystem* s = sys()) s->resetAxes();
}

bool Input::focusLost() {
    return sys() && sys()->focusLost();
}
bool Input::focusGained() {
    return sys() && sys()->focusGained();
}
bool Input::hasFocus() {
    // The fallback here is true, so a caller that pauses without focus is not held up when no
    // engine runs.
    return !sys() || sys()->hasFocus();
}
int Input::gamepadCount() {
    return sys() ? sys()->gamepadCount() : 0;
}

void Input::injectTouch(int finger, TouchPhase phase, float x, float y) {
    InputEvent e;
    e.origin = TouchOrigin::Scripted;
    e.finger = finger;
    e.position = {x, y};
    switch (phase) {
        case TouchPhase::Began:
            e.type = InputEvent::Type::TouchDown;
            break;
        case TouchPhase::Moved:
        // A stationary touch is sent as a move; if its position is unchanged, onInput reports it
        // as Stationary again.
        case TouchPhase::Stationary:
            e.type = InputEvent::Type::TouchMove;
            break;
        case TouchPhase::Ended:
            e.type = InputEvent::Type::TouchUp;
            break;
        case TouchPhase::Canceled:
            e.type = InputEvent::Type::TouchCancel;
            break;
    }
    queue(e);
}

void Input::injectKey(const std::string& name, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    // The name can stay as given, because InputSystem::apply normalizes it.
    e.key = name;
    queue(e);
}

void Input::injectMouseMove(float x, float y) {
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    // The origin stays Scripted, so the motion is worked out from the last position: from (100,
    // 50) to (110, 50) gives (10, 0).
    e.position = {x, y};
    queue(e);
}

void Input::injectMouseButton(int button, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::Type::MouseButtonDown : InputEvent::Type::MouseButtonUp;
    // No position is set: a scripted press happens where the mouse already is.
    e.button = button;
    queue(e);
}

void Input::injectMouseWheel(float dx, float dy) {
    InputEvent e;
    e.type = InputEvent::Type::MouseWheel;
    e.delta = {dx, dy};
    queue(e);
}

void Input::injectEvent(const InputEvent& e) {
    queue(e);
}

void Input::injectFocus(bool focused) {
    InputEvent e;
    e.type = InputEvent::Type::Focus;
    e.focused = focused;
    queue(e);
}

}  // namespace eng
