#pragma once
// The one input record the kit reads every frame: button flags and the move
// and look axes. The kit never reads devices itself; whatever fills this
// record (the game's touch reading, the HUD buttons, auto fire, a desktop
// reading, the automation driver) drives the player.
//
// The game's touch reading derives from this class and overrides readInput(),
// which runs early in the component's frame (after the HUD's wish, before the
// driver's script); the kit's player, walker, mouse look and weapons run after
// it (they are created later on the same player).
//
// Flags keep the meaning the HUD gives them: "Press" flags may stay set while
// a button is held, so the kit looks for the frame a flag turns on where it
// wants one action per press (semi-automatic fire, jump, melee...).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace kit {

class FPSPlayer;
class FPSRigidBodyWalker;

// Every boolean member, in declared order (used for inspection and clearing).
// clang-format off
#define KIT_INPUT_FLAGS(X)                                                                                    \
    X(fireHold) X(firePress) X(reloadPress) X(fireModePress) X(jumpHold) X(jumpPress) X(crouchHold)             \
    X(proneHold) X(sprintHold) X(zoomHold) X(zoomPress) X(leanLeftHold) X(leanRightHold) X(useHold)             \
    X(usePress) X(usePressUp) X(toggleCameraHold) X(toggleCameraDown) X(grenadeHold) X(deadzonePress)           \
    X(meleePress) X(flashlightPress) X(holsterPress) X(dropPress) X(bulletTimePress) X(moveHold) X(movePress)  \
    X(throwHold) X(helpPress) X(menuPress) X(pausePress) X(selectNextPress) X(selectPrevPress)                  \
    X(selectGrenPress) X(selectWeap1Press) X(selectWeap2Press) X(selectWeap3Press) X(selectWeap4Press)          \
    X(selectWeap5Press) X(selectWeap6Press) X(selectWeap7Press) X(selectWeap8Press) X(selectWeap9Press)         \
    X(selectWeap0Press) X(leftHold) X(rightHold) X(forwardHold) X(backHold) X(xboxDpadLeftHold)                 \
    X(xboxDpadRightHold) X(xboxDpadUpHold) X(xboxDpadDownHold) X(xboxDpadLeftPress) X(xboxDpadRightPress)       \
    X(xboxDpadUpPress) X(xboxDpadDownPress) X(xbdpLstate) X(xbdpRstate) X(xbdpUstate) X(xbdpDstate)

// Every float member besides the 2D vectors.
#define KIT_INPUT_AXES(X) X(mouseWheel) X(moveXButton) X(moveYButton) X(moveX) X(moveY) X(lookX) X(lookY)
// clang-format on

class InputControl;

// What one source of input wants of the record: only the fields it sets.
// Sources that are not the device reading (the HUD's buttons, auto fire) keep
// one each and hand it to the record, which merges them in a fixed order.
struct InputIntent {
#define KIT_INTENT_FLAG(n) std::optional<bool> n;
    KIT_INPUT_FLAGS(KIT_INTENT_FLAG)
#undef KIT_INTENT_FLAG
#define KIT_INTENT_AXIS(n) std::optional<float> n;
    KIT_INPUT_AXES(KIT_INTENT_AXIS)
#undef KIT_INTENT_AXIS

    // Writes the fields that are set; the others keep their values.
    void applyTo(InputControl& record) const;
    // Takes over the fields `later` sets.
    void take(const InputIntent& later);
    // Writes the fields that are set and lets go of those only `held` sets
    // (flags off, axes at zero): what replacing a held wish with this one does.
    void applyReplacing(InputControl& record, const InputIntent& held) const;
    bool empty() const;
    void clear() {
        *this = InputIntent{};
    }
};

// The sources merged into the record besides the device reading and the
// driver's script, in the order they are merged.
enum class InputSource { Hud, Autopilot, AutoFire };

class InputControl : public eng::Component {
    VS_COMPONENT(InputControl)
  public:
    // The live record (set when it is created, cleared when it goes).
    static eng::Ref<InputControl> instance;

    eng::Ref<FPSPlayer> FPSPlayerComponent;             // the player on the same object
    eng::Ref<FPSRigidBodyWalker> m_FPSRigidBodyWalker;  // the walker on the same object

#define KIT_DECLARE_FLAG(n) bool n = false;
    KIT_INPUT_FLAGS(KIT_DECLARE_FLAG)
#undef KIT_DECLARE_FLAG
    float mouseWheel = 0;
    float moveXButton = 0, moveYButton = 0;
    float deadzone = 0.002f;
    eng::Vector2 moveInput;      // raw joystick vector before clamping
    eng::Vector2 lookInput;      // raw look vector before sensitivity
    float moveX = 0, moveY = 0;  // strafe and forward, each in [-1, 1]
    float lookX = 0, lookY = 0;  // yaw and pitch increments for this frame

    // Clears every flag and axis and the held wishes of the HUD and the
    // autopilot (the references stay).
    void clearInputs();

    // A source's wish for the record. The HUD's is held until the record's
    // next frame, where it is merged before the device reading (its buttons
    // are handled at the start of a frame, or after the frame's readers);
    // auto fire's is merged at once, where it runs between the reading and
    // the weapons. The autopilot's is written at once and again at the
    // record's next frame, after the device reading (which it overrides as a
    // person's hand would); a frame later, unless it was submitted again, the
    // fields it set are let go. The frame's order is: HUD, device reading,
    // autopilot, driver script, auto fire.
    void submit(InputSource source, const InputIntent& intent);
    // Sets the fields now, in the record, and drops them from the HUD's held
    // wish: a release that must hold from this moment (a revive, the end of a
    // battle, the HUD hiding).
    void releaseNow(const InputIntent& off);
    // releaseNow() of both fire flags.
    void releaseFire();

    // Values the automation driver holds on this record: written at the start
    // of each frame for `frames` frames (negative: until replaced), then
    // cleared. Unknown names or bad values are refused with the reason in
    // *error and change nothing.
    bool script(const nlohmann::json& values, int frames, std::string* error);
    bool scripted() const {
        return scriptFrames_ != 0;
    }
    // Drops the values the driver holds (the record keeps its current values).
    void endScript();

    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

  protected:
    // Fills the record for this frame (the game's touch reading). The kit's
    // own record is filled only from outside.
    virtual void readInput() {}

  private:
    void applyScript();
    void applyAutopilot();
    InputIntent hud_;
    InputIntent autopilot_;         // the autopilot's last wish, held for the next frame
    bool autopilotFresh_ = false;   // submitted since the record's last frame
    void setFields(const nlohmann::json& values, bool off);
    nlohmann::json scriptValues_ = nlohmann::json::object();
    nlohmann::json pendingOff_ = nlohmann::json::object();
    int scriptFrames_ = 0;
};

}  // namespace kit
