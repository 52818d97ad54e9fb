#pragma once
// Moves the player's capsule from the input record: strafe and forward from
// moveX / moveY at walkSpeed (the touch joystick writes 5, or 7 past its
// radius), sprint, a slower backward walk, crouch, jump and gravity. The
// capsule (eng::CharacterBody on the same object) walks up slopes and steps
// and slides along walls.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class AudioSource;
class CharacterBody;
}  // namespace eng

namespace kit {

class FPSPlayer;
class InputControl;

class FPSRigidBodyWalker : public eng::Component {
    VS_COMPONENT(FPSRigidBodyWalker)
  public:
    // Speeds in metres per second.
    float walkSpeed = 5.0f;
    float sprintSpeed = 8.5f;
    float backwardSpeedPercentage = 0.65f;  // share of the speed when walking backwards
    float crouchSpeedPercentage = 0.55f;
    float zoomSpeedPercentage = 0.7f;  // share of the speed while aiming
    float acceleration = 40.0f;        // how fast the speed follows the stick on the ground
    float airAcceleration = 8.0f;
    float jumpSpeed = 6.2f;  // upward speed of a jump
    float gravity = 18.0f;   // the kit's own fall acceleration
    float standingHeight = 1.8f, crouchHeight = 1.15f;
    float standingEyeHeight = 1.6f, crouchEyeHeight = 1.0f;
    float footstepDistance = 2.1f;  // metres walked between footsteps (sprint stretches it)

    // This frame's movement input (from InputControl.moveX / moveY); seccess zeroes it.
    float inputX = 0, inputY = 0;
    bool cancelSprint = false;  // sprint stays off while set (until the sprint button is let go)
    bool sprintActive = false;
    bool crouched = false;
    bool grounded = false;
    bool jumping = false;
    float eyeHeight = 1.6f;  // current eye height above the feet (eases between standing and crouched)
    eng::Vector3 velocity;   // the velocity the capsule actually moved with
    float walkCycle = 0;     // metres walked on the ground (head bob and footsteps)
    float landingSpeed = 0;  // fall speed of the last landing (the camera dips), cleared by the camera

    eng::Ref<InputControl> InputComponent;
    eng::Ref<FPSPlayer> FPSPlayerComponent;
    eng::Ref<eng::CharacterBody> body;
    eng::Ref<eng::AudioSource> footstepSource;
    std::vector<eng::AudioClipPtr> footsteps;

    // A sudden change of velocity from outside (a blast): the walk brings the
    // speed back to what the stick asks for at its usual acceleration.
    void push(const eng::Vector3& velocityChange);
    // Horizontal speed the input asks for right now (before acceleration).
    float targetSpeed() const { return targetSpeed_; }

    void onCreate() override;
    void onFrame() override;
    void onDisable() override;
    void inspect(eng::Inspector& in) override;

  private:
    void findParts();
    bool canStandUp() const;
    void setCapsuleHeight(float h);
    eng::Vector3 planar_;  // horizontal velocity
    float vertical_ = 0;
    float targetSpeed_ = 0;
    float nextFootstep_ = 0;
    int footstepIndex_ = 0;
    bool prevJump_ = false;
};

}  // namespace kit
