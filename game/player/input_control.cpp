/*
 * Turns the frame's touches, or the keys, mouse and gamepad, into the movement, look and button
 * fields of the input record. readInput picks one of two readings by the control scheme and then
 * updates the aim assist, so the assist runs on a frame whose fields are already filled. The touch
 * reading is a small state machine kept between frames: leftState and rightState say whether a
 * finger is tracked, and the start points say which one. The desktop reading keeps only the
 * smoothed frame time, the last trigger value and the direction pad latches. Both readings scale
 * the look by lookSensitivity.
 */
#include "game/player/input_control.h"

#include <cmath>
#include <vector>

#include "engine/core/time.h"
#include "engine/gfx/screen.h"
#include "engine/input/input.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_navigator.h"
#include "engine/input/touch.h"
#include "game/battle/climb_rules.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/enemy_base.h"
#include "game/player/battle_ui.h"
#include "game/player/control_scheme.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"

namespace game {

namespace {

// A touch that is over: lifted, or taken away by the system (a call, a palm).
bool touchGone(eng::TouchPhase p) {
    return p == eng::TouchPhase::Ended || p == eng::TouchPhase::Canceled;
}

// Each component is tested on its own, so (NaN, 3) becomes (0, 3). Without this a single bad value
// would spread through the lengths and directions computed from the vector.
eng::Vector2 finite(eng::Vector2 v) {
    return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f};
}

}  // namespace

// Null when there is no instance or when it is another kind of reading, so callers must test the
// result.
InputControl* InputControl::current() {
    return dynamic_cast<InputControl*>(kit::InputControl::instance.get());
}

// A linear scan; the test best < 0 takes the first touch unconditionally, so the starting 0 in
// bestDist is never compared. Distances 50, 20, 20 give index 1. The index fits only this frame's
// touch list and must not be kept for the next one.
int InputControl::getNearIndex(float x, float y) {
    const int n = eng::Input::touchCount();
    int best = -1;
    float bestDist = 0;
    for (int i = 0; i < n; ++i) {
        eng::Vector2 p = eng::Input::getTouch(i).position;
        float d = eng::Vector2::distance(p, {x, y});
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

// A stored value that is not finite counts as 0, which holds the view still instead of passing NaN
// on to it. Without a HUD the plain sensitivity is used.
float InputControl::lookSensitivity() {
    const float s = std::isfinite(LastDataManager::sensitivity) ? LastDataManager::sensitivity : 0.0f;
    const battleUI* hud = battleUI::instance.get();
    return hud ? s * hud->lookFactor() : s;
}

void InputControl::readInput() {
    if (controlScheme() == ControlScheme::Desktop)
        pcUpdate();
    else
        androidUpdate();
    // Until the first reading m_armXifu is null, which is why the code that reports the assist
    // tests it.
    if (!m_armXifu) m_armXifu = std::make_unique<armXifu>();
    m_armXifu->update();
}

void InputControl::androidUpdate() {
    battleUI* hud = battleUI::instance.get();
    const std::vector<eng::Touch> touches = eng::Input::touches();
    touchCount = static_cast<std::int32_t>(touches.size());
    const int halfWidth = eng::Screen::width() / 2;

    // The joystick follows the touch nearest to where it began.
    if (leftState == 1) {
        leftIndex = getNearIndex(leftPose0_x, leftPose0_y);
        // A negative index means no touches at all. The upper bound matters because getNearIndex
        // asks the input system itself, while the index is used here on the copied list.
        if (leftIndex < 0 || leftIndex >= touchCount || touchGone(touches[leftIndex].phase)) {
            moveInput = {};
            leftState = 0;
            if (hud) hud->setEnd();
        } else {
            const eng::Touch& t = touches[leftIndex];
            // The offset is in pixels and its length is lost below: (30, 40) ends as (0.6, 0.8).
            moveInput = finite(t.position - eng::Vector2{leftPose0_x, leftPose0_y});
            // The HUD gets the knob position before isBeyond is read for the walking speed below.
            if (hud) hud->setPoseMove(t.position.x, t.position.y);
            // Any displacement moves at full rate in its direction.
            moveInput = moveInput.normalized();
            if (m_FPSRigidBodyWalker)
                m_FPSRigidBodyWalker->walkSpeed = hud && hud->isBeyond ? kRunSpeed : kWalkSpeed;
        }
    }
    // Not an else: when the tracked finger lifted just above, a new one that begins in the same
    // frame is taken at once. Only a touch in its Began phase counts, so a finger that slides over
    // from the right half does not become the joystick.
    if (leftState == 0) {
        for (int i = 0; i < touchCount; ++i) {
            const eng::Touch& t = touches[i];
            if (t.phase == eng::TouchPhase::Began && t.position.x < static_cast<float>(halfWidth)) {
                leftState = 1;
                // This frame only records the start point; the offset from it is first measured in
                // the next frame.
                leftPose0_x = t.position.x;
                leftPose0_y = t.position.y;
                leftIndex = i;
                if (hud) hud->setPose(t.position.x, t.position.y);
                break;
            }
        }
    }

    moveX = eng::mathf::clamp(moveInput.x, -1.0f, 1.0f);
    moveY = eng::mathf::clamp(moveInput.y, -1.0f, 1.0f);

    if (hud && hud->rightState != 0) {
        // A button that must not turn the camera is held: the look touch is dropped.
        lookInput = {};
        // Dropping the tracker means that a finger still down does not turn the view again when
        // the button is let go. It has to lift and begin anew, because dealLookMove starts only
        // from a Began touch.
        rightState = 0;
        lookX = lookY = 0;
    } else {
        dealLookMove();
    }

    // Only the two outputs are zeroed. The tracker stays, so a finger still on the joystick moves
    // the player again once the choice closes.
    if (climbAdditionChoiceOpen()) moveX = moveY = 0;
}

// Unlike the joystick, the look uses how far the finger moved in this frame, not its offset from
// the start point; the start point only serves to find the finger again.
void InputControl::dealLookMove() {
    if (climbAdditionChoiceOpen()) return;
    const std::vector<eng::Touch> touches = eng::Input::touches();
    const int count = static_cast<int>(touches.size());
    const int halfWidth = eng::Screen::width() / 2;

    if (rightState == 1) {
        rightIndex = getNearIndex(rightPose0_x, rightPose0_y);
        if (rightIndex < 0 || rightIndex >= count || touchGone(touches[rightIndex].phase)) {
            lookInput = {};
            rightState = 0;
        } else {
            // The finger's speed is kept; vertical movement counts half before the direction is taken.
            eng::Vector2 v = finite(touches[rightIndex].deltaPosition) / kLookPixels;
            float m = v.magnitude();
            // The length m is taken before the vertical half is applied, so halving bends the
            // direction without slowing the drag. A delta of (36, 36) gives v = (1, 1) and m =
            // 1.41, and the result is about (2.53, 1.26); a straight (0, 36) gives (0, 2).
            lookInput = eng::Vector2{v.x, v.y * 0.5f}.normalized() * (2.0f * m);
        }
    }
    if (rightState == 0) {
        for (int i = 0; i < count; ++i) {
            const eng::Touch& t = touches[i];
            // The comparison is strict here and for the joystick, so a touch that begins exactly
            // at halfWidth starts neither.
            if (t.phase == eng::TouchPhase::Began && t.position.x > static_cast<float>(halfWidth)) {
                rightState = 1;
                rightPose0_x = t.position.x;
                rightPose0_y = t.position.y;
                rightIndex = i;
                break;
            }
        }
    }

    // lookInput stays unscaled and the sensitivity is applied on each pass, so a change of setting
    // or of the HUD's factor acts on a drag already under way.
    const float sensitivity = lookSensitivity();
    lookX = lookInput.x * sensitivity;
    lookY = lookInput.y * sensitivity;
}

// Fingers still on the screen are ignored afterwards until they lift and begin again. The HUD is
// told of the end only if a joystick touch was being tracked.
void InputControl::releaseTouches() {
    if (leftState != 0) {
        leftState = 0;
        if (battleUI* hud = battleUI::instance.get()) hud->setEnd();
    }
    rightState = 0;
    moveInput = {};
    lookInput = {};
    moveX = moveY = 0;
    lookX = lookY = 0;
}

eng::Vector2 InputControl::radialDeadzone(eng::Vector2 v) const {
    v = finite(v);
    const float m = v.magnitude();
    // The upper limit of 0.99 keeps the divisor below from reaching zero.
    const float dz = eng::mathf::clamp(deadzone, 0.0f, 0.99f);
    // The second test covers a dead zone of 0, where a zero vector would otherwise go on to be
    // normalized.
    if (m < dz || m <= 0) return {};
    // The rest of the range is stretched so that the result grows from 0 at the edge instead of
    // jumping: with a dead zone of 0.2, a length of 0.6 becomes 0.5 and 1 stays 1.
    return v.normalized() * ((m - dz) / (1.0f - dz));
}

void InputControl::pcUpdate() {
    using eng::Input;
    const bool choiceOpen = climbAdditionChoiceOpen();
    const float dt = eng::Time::unscaledDeltaTime();
    // Moves a fifth of the way towards the new frame time, so one slow frame does not make the
    // gamepad look jump: from 0.0167 a frame of 0.0667 gives 0.0267. Zero and non-finite times are
    // skipped.
    if (std::isfinite(dt) && dt > 0) smoothDeltaTime_ += (dt - smoothDeltaTime_) * 0.2f;

    // Movement: digital keys plus the gamepad stick.
    leftHold = Input::getButton("Left");
    rightHold = Input::getButton("Right");
    forwardHold = Input::getButton("Forward");
    backHold = Input::getButton("Back");
    moveXButton = (rightHold ? 1.0f : 0.0f) - (leftHold ? 1.0f : 0.0f);
    moveYButton = (forwardHold ? 1.0f : 0.0f) - (backHold ? 1.0f : 0.0f);
    if (choiceOpen) moveXButton = moveYButton = 0;
    eng::Vector2 stick =
        radialDeadzone({Input::getAxisRaw("Joystick Move X"), Input::getAxisRaw("Joystick Move Y")});
    moveInput = {moveXButton + stick.x, moveYButton + stick.y};
    // Keys and stick are added, so pressing Right with the stick fully right gives 2 and has to be
    // limited.
    moveX = eng::mathf::clamp(moveInput.x, -1.0f, 1.0f);
    moveY = eng::mathf::clamp(moveInput.y, -1.0f, 1.0f);

    // Look: the mouse at the player's sensitivity plus the accelerated gamepad stick.
    const float sensitivity = lookSensitivity();
    eng::Vector2 mouse = finite({Input::getAxisRaw("Mouse X"), Input::getAxisRaw("Mouse Y")}) * sensitivity;
    eng::Vector2 pad = finite({Input::getAxisRaw("Joystick Look X"), Input::getAxisRaw("Joystick Look Y")});
    // Multiplying by its own length squares the deflection, for finer control near the centre, and
    // the frame time factor is 1 at 60 frames per second. There a deflection of 0.5 gives 0.25.
    pad = pad * pad.magnitude() * smoothDeltaTime_ * 60.0f;
    // The dead zone is compared with the accelerated length, not the raw one: with a dead zone of
    // 0.2, a raw 0.4 at 60 frames per second is 0.16 by now and gives nothing.
    pad = radialDeadzone(pad) * sensitivity;
    lookInput = mouse + pad;
    lookX = lookInput.x;
    lookY = lookInput.y;

    // Fire (manual only: auto fire owns the trigger when it is on) and aim.
    const float rTrigger = Input::getAxisRaw("Xbox R Trigger");
    const float lTrigger = Input::getAxisRaw("Xbox L Trigger");
    if (!LastDataManager::isAutoMaticFire) {
        fireHold = Input::getButton("Fire") || rTrigger > 0.1f;
        // The trigger is an axis, so its press is found by crossing 0.1 since the last frame: 0.05
        // then 0.6 is a press, 0.6 then 0.7 is not.
        firePress = Input::getButtonDown("Fire") || (rTrigger > 0.1f && prevFireTrigger_ <= 0.1f);
    }
    // Stored under auto fire too, so a trigger already held when auto fire goes off is not taken
    // for a new press.
    prevFireTrigger_ = rTrigger;
    zoomHold = Input::getButton("Zoom") || lTrigger > 0.1f;
    zoomPress = Input::getButtonDown("Zoom");

    // Direction pad: holds, and a press on the frame each direction goes down.
    auto dpad = [](bool held, bool& hold, bool& press, bool& latch) {
        hold = held;
        press = held && !latch;
        // Written last, because press compares with the previous frame: three held frames give
        // true, false, false.
        latch = held;
    };
    const float dx = Input::getAxisRaw("Xbox Dpad X");
    const float dy = Input::getAxisRaw("Xbox Dpad Y");
    dpad(dx < -0.1f, xboxDpadLeftHold, xboxDpadLeftPress, xbdpLstate);
    dpad(dx > 0.1f, xboxDpadRightHold, xboxDpadRightPress, xbdpRstate);
    dpad(dy > 0.1f, xboxDpadUpHold, xboxDpadUpPress, xbdpUstate);
    dpad(dy < -0.1f, xboxDpadDownHold, xboxDpadDownPress, xbdpDstate);
    mouseWheel = Input::getAxisRaw("Mouse Scroll Wheel");

    // Despite their names, this flag and the other Press flags read with getButton follow the held
    // state; only those read with getButtonDown mark a fresh press.
    reloadPress = Input::getButton("Reload");
    fireModePress = Input::getButton("Fire Mode");
    // The pad's A that pressed a control (RESUME) is not also a jump.
    const bool aTaken = eng::UiEventSystem::get().navigator().submitTaken();
    jumpHold = Input::getButton("Jump") && !aTaken;
    jumpPress = Input::getButtonDown("Jump") && !aTaken;
    crouchHold = Input::getButton("Crouch");
    proneHold = Input::getButton("Prone");
    sprintHold = Input::getButton("Sprint");
    leanLeftHold = Input::getButton("Lean Left");
    leanRightHold = Input::getButton("Lean Right");
    useHold = Input::getButton("Use");
    usePress = Input::getButtonDown("Use");
    usePressUp = Input::getButtonUp("Use");
    toggleCameraHold = Input::getButton("Toggle Camera");
    toggleCameraDown = Input::getButtonDown("Toggle Camera");
    meleePress = Input::getButton("Melee Attack");
    flashlightPress = Input::getButton("Toggle Flashlight");
    holsterPress = Input::getButton("Holster Weapon");
    dropPress = Input::getButton("Drop Weapon");
    bulletTimePress = Input::getButton("Bullet Time");
    deadzonePress = Input::getButton("Toggle Deadzone Aiming");
    helpPress = Input::getButton("Help");
    menuPress = Input::getButton("Main Menu");
    pausePress = Input::getButton("Pause");
    selectNextPress = Input::getButton("Select Next Weapon");
    selectPrevPress = Input::getButton("Select Previous Weapon");
    selectGrenPress = Input::getButton("Select Next Grenade");
    // The position in this table is the number in the button's name, so the order must be kept:
    // "Select Weapon 3" writes selectWeap3Press.
    bool* numbers[10] = {&selectWeap0Press, &selectWeap1Press, &selectWeap2Press, &selectWeap3Press,
                         &selectWeap4Press, &selectWeap5Press, &selectWeap6Press, &selectWeap7Press,
                         &selectWeap8Press, &selectWeap9Press};
    for (int i = 0; i < 10; ++i) *numbers[i] = Input::getButton("Select Weapon " + std::to_string(i));

    if (kit::FPSPlayer* p = FPSPlayerComponent.get(); p && p->restarting) fireHold = false;
    // Comes after the fire and aim reading so that it wins, and outside the auto fire test so that
    // it also clears a fireHold left from elsewhere.
    if (choiceOpen) {
        fireHold = firePress = false;
        zoomHold = zoomPress = false;
    }
}

void InputControl::inspect(eng::Inspector& in) {
    kit::InputControl::inspect(in);
    in("leftPose0_x", leftPose0_x);
    in("leftPose0_y", leftPose0_y);
    in("leftIndex", leftIndex);
    in("rightPose0_x", rightPose0_x);
    in("rightPose0_y", rightPose0_y);
    in("leftState", leftState);
    in("rightState", rightState);
    in("rightIndex", rightIndex);
    in("touchCount", touchCount);
    // The aim assist this frame: the enemy the view is near, and whether it turned the view.
    const armXifu* a = m_armXifu.get();
    // Null before the first reading and while the assist has no target; the name is then shown
    // empty.
    const EnemyBase* target = a ? a->target.get() : nullptr;
    in.readOnly("assistTarget", target ? target->gameObject()->name() : std::string());
    in.readOnly("assistTurned", a && a->turned);
}

}  // namespace game
