#pragma once
// Turns raw events into the per-frame input record (runs first in every frame).
//
// Touches as a device reports them: a finger is Began on its first frame,
// Moved on frames where its position changed, Stationary otherwise, and Ended
// or Canceled once, after which it leaves the list. A finger that comes down
// and goes up between two frames is Began in one frame and Ended in the next,
// so every touch is seen beginning. A finger that lands again while its last
// touch is still being reported as Ended waits one frame.
//
// With mouseAsFinger (the default) the left mouse button is also a finger.
// Losing the focus cancels every touch and releases keys and buttons.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/input/input_event.h"
#include "engine/input/touch.h"

namespace eng {

class InputSystem : public EngineSystem {
  public:
    static constexpr int kOrder = -1000;
    // The running engine's input (created on first use), or null with no engine.
    static InputSystem* current();

    int order() const override { return kOrder; }
    void onInput() override;

    // Device source (the SDL source in the windowed game); null for none.
    void setSource(std::unique_ptr<InputSource> s) { source_ = std::move(s); }
    InputSource* source() const { return source_.get(); }
    // Scripted events, applied at the start of the next frame.
    void queue(const InputEvent& e) { queued_.push_back(e); }

    bool mouseAsFinger = true;
    // Taps within this time and distance of the last one count up tapCount.
    float multiTapTime = 0.3f;
    float multiTapDistance = 40.0f;

    // The record of this frame.
    const std::vector<Touch>& touches() const { return touchList_; }
    bool key(const std::string& name) const { return held_.count(name) != 0; }
    bool keyDown(const std::string& name) const { return down_.count(name) != 0; }
    bool keyUp(const std::string& name) const { return up_.count(name) != 0; }
    bool anyKey() const { return !held_.empty() || mouseHeld_[0] || mouseHeld_[1] || mouseHeld_[2]; }
    bool anyKeyDown() const { return !down_.empty() || mouseDown_[0] || mouseDown_[1] || mouseDown_[2]; }
    Vector2 mousePosition() const { return mousePos_; }
    Vector2 mouseDelta() const { return mouseDelta_; }
    Vector2 mouseScrollDelta() const { return wheel_; }
    bool mouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
    bool mouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
    bool mouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
    bool mousePresent() const { return mousePresent_; }
    void setMousePresent(bool p) { mousePresent_ = p; }
    bool hasFocus() const { return focused_; }
    bool focusLost() const { return focusLost_; }
    bool focusGained() const { return focusGained_; }
    // Called with the new focus state when it changes; returns an id for removal.
    int addFocusListener(std::function<void(bool)> f);
    void removeFocusListener(int id);

    // Named buttons and axes (InputMap); unknown names are logged once and read 0.
    float axis(const std::string& name, bool raw) const;
    bool button(const std::string& name) const;
    bool buttonDown(const std::string& name) const;
    bool buttonUp(const std::string& name) const;
    // Sets every axis back to 0 (a new scene, a paused game).
    void resetAxes() { axisValues_.clear(); }
    // A joystick axis value in [-1, 1] (game controllers set them, see gamepad.h).
    void setJoystickAxis(int axis, float v);
    float joystickAxis(int axis) const { return axis >= 0 && axis < 8 ? joystick_[axis] : 0.0f; }
    // Game controllers connected now.
    int gamepadCount() const { return gamepads_; }

  private:
    struct TouchState {
        Touch touch;
        TouchOrigin origin = TouchOrigin::Scripted;
        int64_t key = 0;
        Vector2 frameStart;
        double lastChange = 0;
        bool changed = false;
        bool endPending = false;
        TouchPhase pendingPhase = TouchPhase::Ended;
    };
    void beginFrame();
    void apply(const InputEvent& e, std::vector<InputEvent>& later);
    void touchDown(const InputEvent& e, std::vector<InputEvent>& later);
    void touchMove(const InputEvent& e);
    void touchEnd(const InputEvent& e, TouchPhase phase);
    void setFocus(bool focused);
    TouchState* findTouch(TouchOrigin origin, int64_t key);
    int freeFingerId() const;
    bool keyOrButtonHeld(const std::string& name) const;
    bool keyOrButtonDown(const std::string& name) const;
    bool keyOrButtonUp(const std::string& name) const;
    void updateAxes(float dt);
    void warnUnknown(const std::string& name) const;

    std::unique_ptr<InputSource> source_;
    std::vector<InputEvent> queued_;
    std::vector<InputEvent> deferred_;
    std::vector<TouchState> touches_;
    std::vector<Touch> touchList_;
    std::set<std::string> held_, down_, up_;
    Vector2 mousePos_, mouseDelta_, wheel_;
    bool mouseHeld_[3] = {false, false, false};
    bool mouseDown_[3] = {false, false, false};
    bool mouseUp_[3] = {false, false, false};
    bool mousePresent_ = false;
    bool focused_ = true, focusLost_ = false, focusGained_ = false;
    std::map<int, std::function<void(bool)>> focusListeners_;
    int nextListener_ = 1;
    std::vector<float> axisValues_;
    uint64_t restingGeneration_ = 0;  // bindings under which every key axis rests at 0 (0: none)
    float joystick_[8] = {};
    int gamepads_ = 0;
    double now_ = 0;
    double lastTapTime_ = -1e9;
    Vector2 lastTapPos_;
    int lastTapCount_ = 0;
    mutable std::set<std::string> warned_;
};

}  // namespace eng
