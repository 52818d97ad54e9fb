/*
 * Turns raw input events into the state the game reads during one frame. Once per frame onInput
 * clears the last frame's edges, applies the events one by one, then builds the touch list and
 * moves the smoothed key axes. Keys and mouse buttons are kept as a held state plus down and up
 * edges that last one frame, while touches move through phases so that each beginning and end gets
 * a frame of its own. Events that cannot land yet go to deferred_ and are tried first in the next
 * frame. Named buttons and axes are resolved against InputMap when they are asked for.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_map.h"

namespace eng {

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    return "?";
}

// Gives null when no engine is current, so callers must check the result.
InputSystem* InputSystem::current() {
    Engine* e = Engine::current();
    return e ? &e->system<InputSystem>() : nullptr;
}

int InputSystem::addFocusListener(std::function<void(bool)> f) {
    int id = nextListener_++;
    focusListeners_[id] = std::move(f);
    return id;
}

void InputSystem::removeFocusListener(int id) {
    focusListeners_.erase(id);
}

// The order matters: beginFrame must clear the old edges before events set new ones, and the touch
// list and axes must come last to see the result of all events.
void InputSystem::onInput() {
    now_ = Time::realtimeSinceStartup();
    beginFrame();
    // Deferred events go first, then the source's, then the queued ones. A touch that waited a
    // frame thus lands before newer events for the same finger.
    std::vector<InputEvent> events = std::move(deferred_);
    deferred_.clear();
    if (source_) source_->poll(events);
    events.insert(events.end(), queued_.begin(), queued_.end());
    queued_.clear();
    // Events put off during this pass are gathered apart, so they wait for the next frame and do
    // not extend the list being walked.
    std::vector<InputEvent> later;
    for (const InputEvent& e : events) apply(e, later);
    deferred_ = std::move(later);

    touchList_.clear();
    for (TouchState& t : touches_) {
        Touch& tc = t.touch;
        if (tc.phase != TouchPhase::Began) {
            // Motion is measured over the whole frame, so several moves add up: 10 to 14 to 20
            // gives 10. A finger that moves and comes back to its start has no motion and becomes
            // Stationary.
            tc.deltaPosition = tc.position - t.frameStart;
            if (tc.phase == TouchPhase::Moved && tc.deltaPosition == Vector2{})
                tc.phase = TouchPhase::Stationary;
        }
        bool changed = tc.phase != TouchPhase::Stationary;
        if (changed) {
            // Time since the last frame in which the touch was not Stationary, so after resting
            // for 0.5 s the next move reports about 0.5, not one frame's time.
            tc.deltaTime = tc.phase == TouchPhase::Began ? 0.0f : static_cast<float>(now_ - t.lastChange);
            t.lastChange = now_;
        }
        // Touches keep the order in which they landed, since new ones are appended and removal
        // keeps the order.
        touchList_.push_back(tc);
    }
    // Uses unscaled time, so key axes keep their speed when game time is slowed or stopped.
    updateAxes(Time::unscaledDeltaTime());
}

void InputSystem::beginFrame() {
    down_.clear();
    up_.clear();
    for (int b = 0; b < 3; ++b) mouseDown_[b] = mouseUp_[b] = false;
    mouseDelta_ = {};
    wheel_ = {};
    focusLost_ = focusGained_ = false;
    // Touches reported as ended last frame leave; the rest start the frame still.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const TouchState& t) {
                                      // A touch with an end pending has only been reported as
                                      // Began so far, so it must stay for its last phase.
                                      return !t.endPending && (t.touch.phase == TouchPhase::Ended ||
                                                               t.touch.phase == TouchPhase::Canceled);
                                  }),
                   touches_.end());
    for (TouchState& t : touches_) {
        t.frameStart = t.touch.position;
        t.touch.deltaPosition = {};
        // A finger that went down and up within frame 10 is Began in frame 10, becomes Ended here
        // in frame 11 and is removed at the start of frame 12.
        if (t.endPending) {
            t.endPending = false;
            t.touch.phase = t.pendingPhase;
        } else {
            t.touch.phase = TouchPhase::Stationary;
        }
    }
}

// The origin is part of the match because device and scripted fingers may use the same number. The
// pointer points into touches_, so adding or removing a touch ends its use.
InputSystem::TouchState* InputSystem::findTouch(TouchOrigin origin, int64_t key) {
    for (TouchState& t : touches_)
        if (t.origin == origin && t.key == key) return &t;
    return nullptr;
}

// Finds the smallest id not in use: with 0 and 2 taken it gives 1. Touches whose end is still
// being reported count as used, so their id is not reused too early.
int InputSystem::freeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const TouchState& t : touches_) used = used || t.touch.fingerId == id;
        if (!used) return id;
    }
}

void InputSystem::apply(const InputEvent& e, std::vector<InputEvent>& later) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::TouchDown:
            touchDown(e, later);
            break;
        case T::TouchMove:
            touchMove(e);
            break;
        case T::TouchUp:
            touchEnd(e, TouchPhase::Ended);
            break;
        case T::TouchCancel:
            touchEnd(e, TouchPhase::Canceled);
            break;
        case T::KeyDown: {
            std::string k = normalizeKeyName(e.key);
            // Only a key that was not yet held gives a down edge, so repeated down events while it
            // is held have no effect.
            if (held_.insert(k).second) down_.insert(k);
            break;
        }
        case T::KeyUp: {
            std::string k = normalizeKeyName(e.key);
            // A release counts only if the key was held. A key pressed and released in one frame
            // has both edges but is no longer held.
            if (held_.erase(k)) up_.insert(k);
            break;
        }
        case T::MouseMove: {
            mousePresent_ = true;
            // Scripted moves carry only the position; devices also send the motion
            // (which is all there is while the cursor is locked).
            mouseDelta_ += e.origin == TouchOrigin::Scripted ? e.position - mousePos_ : e.delta;
            // Must come after the motion is worked out, which needs the previous position.
            mousePos_ = e.position;
            if (mouseAsFinger && mouseHeld_[0]) {
                InputEvent f = e;
                f.type = T::TouchMove;
                f.origin = TouchOrigin::Mouse;
                f.finger = 0;
                touchMove(f);
            }
            break;
        }
        case T::MouseButtonDown:
        case T::MouseButtonUp: {
            // The button number indexes arrays of three, so others are dropped.
            if (e.button < 0 || e.button > 2) break;
            mousePresent_ = true;
            if (e.origin != TouchOrigin::Scripted) mousePos_ = e.position;
            bool down = e.type == T::MouseButtonDown;
            // A repeated state gives no new edge and no second touch.
            if (down == mouseHeld_[e.button]) break;
            mouseHeld_[e.button] = down;
            (down ? mouseDown_ : mouseUp_)[e.button] = true;
            if (mouseAsFinger && e.button == 0) {
                InputEvent f = e;
                // A scripted press carries no position, so the finger takes the mouse position,
                // which a device event has just updated.
                f.position = mousePos_;
                f.type = down ? T::TouchDown : T::TouchUp;
                f.origin = TouchOrigin::Mouse;
                f.finger = 0;
                if (down)
                    touchDown(f, later);
                else
                    touchEnd(f, TouchPhase::Ended);
            }
            break;
        }
        case T::MouseWheel:
            wheel_ += e.delta;
            break;
        case T::Focus:
            setFocus(e.focused);
            break;
        case T::PadAxis:
            setJoystickAxis(e.button, e.value);
            break;
        case T::PadConnected:
            ++gamepads_;
            break;
        case T::PadDisconnected:
            // Stays at 0 if a controller leaves that was never counted.
            gamepads_ = std::max(0, gamepads_ - 1);
            break;
    }
}

void InputSystem::touchDown(const InputEvent& e, std::vector<InputEvent>& later) {
    if (TouchState* t = findTouch(e.origin, e.finger)) {
        Touch& tc = t->touch;
        bool ending = t->endPending || tc.phase == TouchPhase::Ended || tc.phase == TouchPhase::Canceled;
        if (ending) {
            // Its last touch is still being reported: land next frame.
            later.push_back(e);
        } else {
            // No endless loop: touchMove calls touchDown only for an unknown finger, and touchDown
            // calls touchMove only for a known one.
            touchMove(e);  // a second "down" of a finger that is already down
        }
        return;
    }
    TouchState s;
    s.origin = e.origin;
    s.key = e.finger;
    // Scripted touches use their own number as the id, so tests know it in advance; the others
    // take the lowest free one.
    int id = e.origin == TouchOrigin::Scripted ? static_cast<int>(e.finger) : freeFingerId();
    if (e.origin == TouchOrigin::Scripted) {
        // A device or mouse finger may already hold the id. Two touches with one id could not be
        // told apart, so the new one waits and is tried again each frame until the id is free.
        for (const TouchState& o : touches_)
            if (o.touch.fingerId == id) {
                log::warning("input: finger ", id, " is already down; the new touch waits a frame");
                later.push_back(e);
                return;
            }
    }
    Touch& tc = s.touch;
    tc.fingerId = id;
    tc.position = tc.rawPosition = e.position;
    tc.phase = TouchPhase::Began;
    tc.type = e.origin == TouchOrigin::Mouse ? TouchType::Mouse : TouchType::Direct;
    // A new finger continues a series of taps if it lands soon enough after the last lift and
    // close enough to it, so three quick taps count 1, 2, 3. Otherwise the count starts again at
    // 1.
    bool again =
        now_ - lastTapTime_ <= multiTapTime && Vector2::distance(e.position, lastTapPos_) <= multiTapDistance;
    tc.tapCount = again ? lastTapCount_ + 1 : 1;
    s.frameStart = e.position;
    s.lastChange = now_;
    touches_.push_back(s);
}

void InputSystem::touchMove(const InputEvent& e) {
    TouchState* t = findTouch(e.origin, e.finger);
    if (!t) {
        // The device missed the finger coming down: start it here.
        std::vector<InputEvent> none;
        InputEvent d = e;
        d.type = InputEvent::Type::TouchDown;
        touchDown(d, none);
        return;
    }
    Touch& tc = t->touch;
    // Once the end is known the position is final.
    if (t->endPending || tc.phase == TouchPhase::Ended || tc.phase == TouchPhase::Canceled) return;
    tc.position = e.position;
    // A finger that lands and moves in the same frame stays Began, so that the game does not miss
    // its beginning; only its position changes.
    if (tc.phase != TouchPhase::Began) tc.phase = TouchPhase::Moved;
}

void InputSystem::touchEnd(const InputEvent& e, TouchPhase phase) {
    TouchState* t = findTouch(e.origin, e.finger);
    if (!t) return;
    Touch& tc = t->touch;
    if (t->endPending || tc.phase == TouchPhase::Ended || tc.phase == TouchPhase::Canceled) return;
    // Canceled touches keep their last position and do not count as taps, so setFocus can send a
    // cancel without a position.
    if (phase == TouchPhase::Ended) {
        tc.position = e.position;
        lastTapTime_ = now_;
        lastTapPos_ = e.position;
        lastTapCount_ = tc.tapCount;
    }
    // Began has not been reported yet, so the end waits for beginFrame of the next frame;
    // otherwise a quick tap would show up only as Ended.
    if (tc.phase == TouchPhase::Began) {
        t->endPending = true;
        t->pendingPhase = phase;
    } else {
        tc.phase = phase;
    }
}

void InputSystem::setFocus(bool focused) {
    // A repeated focus state gives no edge and calls no listener.
    if (focused == focused_) return;
    focused_ = focused;
    (focused ? focusGained_ : focusLost_) = true;
    if (!focused) {
        // Nothing stays pressed while the window is away.
        for (TouchState& t : touches_) {
            InputEvent e;
            e.origin = t.origin;
            e.finger = t.key;
            touchEnd(e, TouchPhase::Canceled);
        }
        // Each held key gets an up edge as if released. Since held_ is then empty, the real
        // release arriving later gives no second one.
        for (const std::string& k : held_) up_.insert(k);
        held_.clear();
        for (int b = 0; b < 3; ++b)
            if (mouseHeld_[b]) {
                mouseHeld_[b] = false;
                mouseUp_[b] = true;
            }
    }
    // Works on a copy, so listeners may add or remove listeners while being called. One removed
    // during the pass is still called this time.
    auto listeners = focusListeners_;
    for (auto& [id, f] : listeners)
        if (f) f(focused);
}

bool InputSystem::keyOrButtonHeld(const std::string& name) const {
    // Unused binding slots are empty and never count as pressed.
    if (name.empty()) return false;
    // Mouse buttons are not in held_, so "mouse 1" is sent to mouseButton(1) by its digit.
    if (name.rfind("mouse ", 0) == 0) return mouseButton(name[6] - '0');
    return held_.count(name) != 0;
}
bool InputSystem::keyOrButtonDown(const std::string& name) const {
    if (name.empty()) return false;
    if (name.rfind("mouse ", 0) == 0) return mouseButtonDown(name[6] - '0');
    return down_.count(name) != 0;
}
bool InputSystem::keyOrButtonUp(const std::string& name) const {
    if (name.empty()) return false;
    if (name.rfind("mouse ", 0) == 0) return mouseButtonUp(name[6] - '0');
    return up_.count(name) != 0;
}

void InputSystem::setJoystickAxis(int axis, float v) {
    if (axis >= 0 && axis < 8) joystick_[axis] = mathf::clamp(v, -1.0f, 1.0f);
}

// Moves the smoothed value of each key axis toward 1, -1 or 0. Values are kept by row, so two rows
// with the same name are smoothed apart. Mouse and joystick rows keep no value here; axis() reads
// them directly.
void InputSystem::updateAxes(float dt) {
    const auto& table = InputMap::bindings();
    axisValues_.resize(table.size(), 0.0f);
    // With nothing held no binding's key is (most frames of a touch or headless game).
    const bool anyHeld = anyKey();
    // Key axes resting at 0 stay there while nothing is held: released, each
    // moves to 0 by a step of gravity * dt, which is never negative here.
    const uint64_t generation = InputMap::generation();
    // Skips the walk only when the last one found all key axes at rest for this same table. A new
    // table has another generation and forces a full pass.
    if (!anyHeld && restingGeneration_ == generation && std::isfinite(dt) && dt >= 0) return;
    bool resting = !anyHeld;
    for (size_t i = 0; i < table.size(); ++i) {
        const AxisBinding& b = table[i];
        if (b.source != AxisSource::Keys) continue;
        float target = 0;
        if (anyHeld) {
            if (keyOrButtonHeld(b.positive) || keyOrButtonHeld(b.altPositive)) target += 1;
            // Opposite keys held together cancel to 0, so the axis falls back at the speed of
            // gravity.
            if (keyOrButtonHeld(b.negative) || keyOrButtonHeld(b.altNegative)) target -= 1;
        }
        float& v = axisValues_[i];
        if (target != 0) {
            // With sensitivity 3 and dt 0.1, going from -0.6 toward 1 gives 0.3 in this frame with
            // snap, but -0.3 without it.
            if (b.snap && v * target < 0) v = 0;
            v = mathf::moveTowards(v, target, b.sensitivity * dt);
        } else {
            v = mathf::moveTowards(v, 0, b.gravity * dt);
        }
        // Rest needs an exact positive zero and a finite gravity that is not negative; otherwise
        // skipping later steps could change the result.
        resting = resting && v == 0 && !std::signbit(v) && std::isfinite(b.gravity) && b.gravity >= 0;
    }
    restingGeneration_ = resting ? generation : 0;
}

// insert reports true only for a new name, so a misspelled name read every frame is logged once.
void InputSystem::warnUnknown(const std::string& name) const {
    if (warned_.insert(name).second) log::error("input: no button or axis named \"", name, "\"");
}

// Goes through all rows of this name and returns the value farthest from 0, sign included: 0.3 and
// -0.8 give -0.8. On a tie the earlier row wins.
float InputSystem::axis(const std::string& name, bool raw) const {
    const auto& table = InputMap::bindings();
    bool found = false;
    float best = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const AxisBinding& b = table[i];
        if (b.name != name) continue;
        found = true;
        float v = 0;
        switch (b.source) {
            case AxisSource::Keys:
                if (raw) {
                    if (keyOrButtonHeld(b.positive) || keyOrButtonHeld(b.altPositive)) v += 1;
                    if (keyOrButtonHeld(b.negative) || keyOrButtonHeld(b.altNegative)) v -= 1;
                } else {
                    // The table may have grown since updateAxes last ran; rows without a smoothed
                    // value yet read as 0.
                    v = i < axisValues_.size() ? axisValues_[i] : 0.0f;
                    if (std::fabs(v) < b.dead) v = 0;
                }
                break;
            case AxisSource::MouseX:
                v = mouseDelta_.x * b.sensitivity;
                break;
            case AxisSource::MouseY:
                v = mouseDelta_.y * b.sensitivity;
                break;
            case AxisSource::MouseWheel:
                v = wheel_.y * b.sensitivity;
                break;
            case AxisSource::Joystick: {
                float j = b.joystickAxis >= 0 && b.joystickAxis < 8 ? joystick_[b.joystickAxis] : 0.0f;
                // The dead zone applies whether or not raw is set, since joystick values are not
                // smoothed.
                v = std::fabs(j) < b.dead ? 0.0f : j * b.sensitivity;
                break;
            }
        }
        if (b.invert) v = -v;
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    if (!found) warnUnknown(name);
    return best;
}

// Looks only at the positive keys, so "Horizontal" read as a button answers to "d" and "right" but
// not to "a" or "left".
bool InputSystem::button(const std::string& name) const {
    bool found = false;
    for (const AxisBinding& b : InputMap::bindings()) {
        if (b.name != name) continue;
        found = true;
        if (keyOrButtonHeld(b.positive) || keyOrButtonHeld(b.altPositive)) return true;
    }
    if (!found) warnUnknown(name);
    return false;
}

// An edge on any one key is enough, even if another key of the same name was already held.
bool InputSystem::buttonDown(const std::string& name) const {
    bool found = false;
    for (const AxisBinding& b : InputMap::bindings()) {
        if (b.name != name) continue;
        found = true;
        if (keyOrButtonDown(b.positive) || keyOrButtonDown(b.altPositive)) return true;
    }
    if (!found) warnUnknown(name);
    return false;
}

bool InputSystem::buttonUp(const std::string& name) const {
    bool found = false;
    for (const AxisBinding& b : InputMap::bindings()) {
        if (b.name != name) continue;
        found = true;
        if (keyOrButtonUp(b.positive) || keyOrButtonUp(b.altPositive)) return true;
    }
    if (!found) warnUnknown(name);
    return false;
}

}  // namespace eng
