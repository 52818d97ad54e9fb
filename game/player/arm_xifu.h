#pragma once
// The aim assist (aim magnetism). Every frame, after the input reading, it
// picks the living enemy whose direction is nearest the player's facing; when
// the view is within the distance's cone of it (dot > 0.0025 * distance +
// 0.95, capped at 0.998, i.e. about 12.8 degrees at 10 units and 3.6 degrees
// from 18 units on) and the crosshair is not already on one of its hit boxes,
// it turns the view a step of at most 0.01 (as a change of the unit forward
// vector) toward a point between the hit box met at eye height on the line
// to the enemy (a ray, else a thin sweep: the line may pass the neck) and the
// enemy's feet.
//
// The step is written into the mouse look's angles (yaw and pitch) so the
// look does not undo it on its next frame; only the yaw turns the body.
//
// It rests while the game is paused, while the player is dead, while the
// Climb addition choice is open and while the player has switched it off.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class SceneObject;
class Transform;
}  // namespace eng
namespace kit {
class CameraControl;
class SmoothMouseLook;
}  // namespace kit

namespace game {

class EnemyBase;

class armXifu {
  public:
    static constexpr float kStep = 0.01f;           // most the unit forward vector changes a frame
    static constexpr float kMinDistance = 1e-4f;    // enemies nearer than this have no direction
    static constexpr float kThresholdCap = 0.998f;  // from 0.995 on (18 units)
    static constexpr float kRayLength = 150.0f;
    static constexpr float kProbeRadius = 0.2f;  // the sweep that finds a hit box beside the eye's line

    // The cosine the view must pass to be assisted toward an enemy `distance` away.
    static float threshold(float distance);
    // The player's aids (assist and auto fire) rest: paused, dead, or the Climb choice open.
    static bool suspended();

    eng::Ref<eng::SceneObject> playerObj;  // the player's body
    eng::Vector3 okDir;                    // unit direction from the eye to the aim point
    eng::Vector3 p1, p2;                   // last step and last new direction
    std::vector<eng::Vector3> dirs;        // unit directions to the enemies of `list`
    std::int32_t index_ = -1;              // the chosen enemy in `list`
    float minDis = 0, dis = 0;
    eng::Ref<kit::CameraControl> m_cameraControl;
    std::vector<eng::Ref<EnemyBase>> list;  // the living enemies considered this frame
    bool bSwith = false;                    // the assist may act this frame

    // For the driver: the enemy the view is near this frame (none: unset),
    // and whether the view was turned this frame.
    eng::Ref<EnemyBase> target;
    bool turned = false;

    void update();
    // False when the camera's centre ray rests on an enemy's hit box, else bSwith.
    bool IsDamagePart();
    // Turns the view to `dir` (the body only about the vertical axis).
    void setDir(const eng::Vector3& dir);

  private:
    bool findRig();
    kit::SmoothMouseLook* mouseLook() const;
    void gatherEnemies();
};

}  // namespace game
