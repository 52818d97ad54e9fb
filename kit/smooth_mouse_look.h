#pragma once
// Turns the view from InputControl.lookX / lookY. The look is kept as two
// angles relative to the rotation the object had when the component woke:
//   yaw   = start yaw + horizontalAngle
//   pitch = start pitch - verticalAngle   (a positive vertical angle looks up)
// Code that wants the view somewhere writes the angles (spawn facing, aim
// assist); the component turns its own object (the "FPS Camera" root) to
// them every frame, and the player's body to the yaw. Input increments are
// smoothed over a few frames; the pitch is clamped.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class SceneObject;
}

namespace kit {

class InputControl;

class SmoothMouseLook : public eng::Component {
    VS_COMPONENT(SmoothMouseLook)
  public:
    float horizontalAngle = 0;    // degrees of yaw added to the start rotation
    float verticalAngle = 0;      // degrees of pitch up from the start rotation
    float sensitivity = 3.0f;     // degrees per unit of look input
    float smoothTime = 0.03f;     // seconds over which input increments are spread
    float minimumPitch = -80.0f;  // looking up as far as (negative pitch is up)
    float maximumPitch = 80.0f;   // looking down as far as

    eng::Ref<InputControl> InputComponent;
    eng::Ref<eng::SceneObject> playerObj;  // the body that follows the yaw

    // The rotation the angles are measured from, and its Euler angles.
    const eng::Quaternion& startRotation() const { return startRotation_; }
    const eng::Vector3& startEuler() const { return startEuler_; }
    // Measures the angles from a new rotation (angles reset to 0).
    void setStartRotation(const eng::Quaternion& q);
    // Turns the view at once (recoil kick): up and right in degrees.
    void addRecoil(float up, float right);
    // Writes the angles to the objects now (also done every frame).
    void applyRotation();
    // Yaw and pitch (Euler degrees) the angles give.
    float yaw() const;
    float pitch() const;

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    void clampPitch();
    eng::Quaternion startRotation_;
    eng::Vector3 startEuler_ = startRotation_.eulerAngles();  // asked several times a frame
    bool haveStart_ = false;
    eng::Vector2 smoothed_;
};

}  // namespace kit
