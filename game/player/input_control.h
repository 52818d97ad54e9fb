#pragma once
// The player's input reading: fills the kit's input record every frame.
//
// Touch reading (the default): a floating joystick on the left half of the
// screen gives the movement, dragging on the right half gives the look; the
// HUD's buttons write the button flags themselves. Fingers are told apart
// only by where they began: each frame the joystick (and the look) follows
// the touch nearest to the point where it started.
//
// Desktop reading (controlScheme() == Desktop): movement keys and joystick
// axes, mouse look, and one flag per named button of the input map.
//
// After either reading the aim assist runs (armXifu, made on the first frame).
// While Climb mode's addition choice is open the player stands and looks nowhere.
#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "game/player/arm_xifu.h"
#include "kit/input_control.h"

namespace eng {
struct Touch;
}

namespace game {

class InputControl : public kit::InputControl {
    VS_COMPONENT(InputControl)
  public:
    // The live reading (the kit's instance, when it is this game's reading).
    static InputControl* current();

    static constexpr float kWalkSpeed = 5.0f;
    static constexpr float kRunSpeed = 7.0f;  // the joystick knob held past its radius
    static constexpr float kLookPixels = 36.0f;

    // Joystick touch.
    float leftPose0_x = 0, leftPose0_y = 0;  // where it began (pixels)
    float leftPose_x = 0, leftPose_y = 0;    // not used by the reading
    std::int32_t leftIndex = 0;              // its index in this frame's touch list
    // Look touch.
    float rightPose0_x = 0, rightPose0_y = 0;
    float rightPose_x = 0, rightPose_y = 0;  // not used by the reading
    std::int32_t leftState = 0;              // 1 while the joystick touch is tracked
    std::int32_t rightState = 0;             // 1 while the look touch is tracked
    std::int32_t rightIndex = 0;
    std::int32_t touchCount = 0;
    std::unique_ptr<armXifu> m_armXifu;  // the aim assist, made on the first frame

    // The player's look sensitivity, doubled while a press-to-aim weapon is aimed.
    static float lookSensitivity();

    // The touch nearest to (x, y) in pixels; -1 without touches. Ties keep the lower index.
    static int getNearIndex(float x, float y);

    // The touch reading (joystick, then the look).
    void androidUpdate();
    // The look part of the touch reading.
    void dealLookMove();
    // The desktop reading.
    void pcUpdate();

    // Drops both trackers and zeroes the vectors (the HUD hid, a battle started).
    void releaseTouches();

    void inspect(eng::Inspector& in) override;

  protected:
    void readInput() override;

  private:
    // A 2D vector shorter than the dead zone becomes zero; a longer one keeps
    // its direction with the dead zone taken off its length.
    eng::Vector2 radialDeadzone(eng::Vector2 v) const;
    float smoothDeltaTime_ = 1.0f / 60.0f;
    float prevFireTrigger_ = 0;
};

}  // namespace game
