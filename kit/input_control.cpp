#include "kit/input_control.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"

namespace kit {

eng::Ref<InputControl> InputControl::instance;

void InputControl::clearInputs() {
#define KIT_CLEAR_FLAG(n) n = false;
    KIT_INPUT_FLAGS(KIT_CLEAR_FLAG)
#undef KIT_CLEAR_FLAG
#define KIT_CLEAR_AXIS(n) n = 0;
    KIT_INPUT_AXES(KIT_CLEAR_AXIS)
#undef KIT_CLEAR_AXIS
    moveInput = {};
    lookInput = {};
    hud_.clear();
    autopilot_.clear();
    autopilotFresh_ = false;
}

void InputIntent::applyTo(InputControl& record) const {
#define KIT_APPLY(n) \
    if (n) record.n = *n;
    KIT_INPUT_FLAGS(KIT_APPLY)
    KIT_INPUT_AXES(KIT_APPLY)
#undef KIT_APPLY
}

void InputIntent::take(const InputIntent& later) {
#define KIT_TAKE(n) \
    if (later.n) n = later.n;
    KIT_INPUT_FLAGS(KIT_TAKE)
    KIT_INPUT_AXES(KIT_TAKE)
#undef KIT_TAKE
}

void InputIntent::applyReplacing(InputControl& record, const InputIntent& held) const {
#define KIT_REPLACE(n) \
    if (n)             \
        record.n = *n; \
    else if (held.n)   \
        record.n = {};
    KIT_INPUT_FLAGS(KIT_REPLACE)
    KIT_INPUT_AXES(KIT_REPLACE)
#undef KIT_REPLACE
}

bool InputIntent::empty() const {
#define KIT_UNSET(n) &&!n
    return true KIT_INPUT_FLAGS(KIT_UNSET) KIT_INPUT_AXES(KIT_UNSET);
#undef KIT_UNSET
}

void InputControl::submit(InputSource source, const InputIntent& intent) {
    switch (source) {
        case InputSource::Hud: hud_.take(intent); break;
        case InputSource::Autopilot:
            // The new wish replaces the held one: what only the old one set is let go.
            intent.applyReplacing(*this, autopilot_);
            autopilot_ = intent;
            autopilotFresh_ = true;
            break;
        case InputSource::AutoFire: intent.applyTo(*this); break;
    }
}

void InputControl::applyAutopilot() {
    if (autopilot_.empty()) return;
    if (autopilotFresh_) {
        autopilot_.applyTo(*this);
        autopilotFresh_ = false;
    } else {
        // Not renewed for a frame: the autopilot has stopped.
        InputIntent{}.applyReplacing(*this, autopilot_);
        autopilot_.clear();
    }
}

void InputControl::releaseNow(const InputIntent& off) {
    off.applyTo(*this);
#define KIT_DROP(n) \
    if (off.n) hud_.n.reset();
    KIT_INPUT_FLAGS(KIT_DROP)
    KIT_INPUT_AXES(KIT_DROP)
#undef KIT_DROP
}

void InputControl::releaseFire() {
    InputIntent off;
    off.fireHold = off.firePress = false;
    releaseNow(off);
}

void InputControl::onCreate() {
    instance = this;
    if (!FPSPlayerComponent) FPSPlayerComponent = gameObject()->getComponent<FPSPlayer>();
    if (!m_FPSRigidBodyWalker) m_FPSRigidBodyWalker = gameObject()->getComponent<FPSRigidBodyWalker>();
}

void InputControl::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void InputControl::onFrame() {
    if (!instance) instance = this;
    // Components added after this one (the player on the same object) are found late.
    if (!FPSPlayerComponent) FPSPlayerComponent = gameObject()->getComponent<FPSPlayer>();
    if (!m_FPSRigidBodyWalker) m_FPSRigidBodyWalker = gameObject()->getComponent<FPSRigidBodyWalker>();
    // The fixed order: the HUD's held wish, the device reading, the
    // autopilot, the driver's script.
    hud_.applyTo(*this);
    hud_.clear();
    readInput();
    applyAutopilot();
    applyScript();
}

namespace {
// The "off" value of a field, by the JSON type it was given.
nlohmann::json offValue(const nlohmann::json& v) {
    if (v.is_boolean()) return false;
    if (v.is_array()) return nlohmann::json::array({0, 0});
    return 0;
}
}  // namespace

void InputControl::setFields(const nlohmann::json& values, bool off) {
    for (auto& [name, value] : values.items()) {
        auto setter = eng::Inspector::setter(name, off ? offValue(value) : value);
        inspect(setter);
    }
}

bool InputControl::script(const nlohmann::json& values, int frames, std::string* error) {
    if (!values.is_object()) {
        if (error) *error = "input values must be an object";
        return false;
    }
    // Check every value on a scratch copy first so a bad entry changes nothing.
    InputControl probe;
    for (auto& [name, value] : values.items()) {
        auto setter = eng::Inspector::setter(name, value);
        probe.inspect(setter);
        if (!setter.found() || !setter.error().empty() || name == "scriptFrames") {
            if (error)
                *error = setter.found() && !setter.error().empty() ? setter.error()
                                                                   : "unknown input field: " + name;
            return false;
        }
    }
    if (frames != 0) {
        // Values held for a while replace the ones held before.
        setFields(scriptValues_, true);
        scriptValues_ = values;
        scriptFrames_ = frames;
        pendingOff_ = nlohmann::json::object();
    }
    setFields(values, false);
    return true;
}

void InputControl::endScript() {
    scriptValues_ = nlohmann::json::object();
    pendingOff_ = nlohmann::json::object();
    scriptFrames_ = 0;
}

void InputControl::applyScript() {
    if (!pendingOff_.empty()) {
        setFields(pendingOff_, true);
        pendingOff_ = nlohmann::json::object();
    }
    if (scriptFrames_ == 0) return;
    setFields(scriptValues_, false);
    if (scriptFrames_ > 0 && --scriptFrames_ == 0) {
        // Held for their frames: from the next frame on they are off.
        pendingOff_ = std::move(scriptValues_);
        scriptValues_ = nlohmann::json::object();
    }
}

void InputControl::inspect(eng::Inspector& in) {
#define KIT_INSPECT(n) in(#n, n);
    KIT_INPUT_FLAGS(KIT_INSPECT)
    KIT_INPUT_AXES(KIT_INSPECT)
#undef KIT_INSPECT
    in("deadzone", deadzone);
    in("moveInput", moveInput);
    in("lookInput", lookInput);
    in.readOnly("scriptFrames", scriptFrames_);
}

}  // namespace kit
