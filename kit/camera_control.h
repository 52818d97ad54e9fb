#pragma once
// The camera controller on the main camera. The player's view is a small tree:
//
//   "FPS Camera"            SmoothMouseLook: follows the player's eye, turns with the look
//     "Main Camera"         Camera + CameraControl: head bob, landing dip, hit kick, zoom
//   "FPS Player"            InputControl, CharacterBody, FPSRigidBodyWalker, FPSPlayer
//     "Weapon Camera"       the weapon view (draws the weapon layer over the world),
//                           kept on the main camera's pose every frame
//       "Weapons"           PlayerWeapons, WeaponEffects: one child per weapon slot
//
// The weapon view hangs under the player so that hiding the player (a battle
// won or lost) hides the weapons with it.
//
// Every frame the controller puts the "FPS Camera" root at the player's eye
// and eases its own local offset toward the head bob, so a camera moved
// away (a battle starts with it 6 units above the player) glides back. It
// also eases the field of view toward the aimed weapon's zoomFOV.
// Disabling it freezes the view where it is.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Camera;
class SceneObject;
}  // namespace eng

namespace kit {

class FPSPlayer;
class FPSRigidBodyWalker;
class SmoothMouseLook;

class CameraControl : public eng::Component {
    VS_COMPONENT(CameraControl)
  public:
    eng::Ref<eng::SceneObject> playerObj;     // "FPS Player"
    eng::Ref<eng::SceneObject> weaponObj;     // "Weapons" (holds PlayerWeapons)
    eng::Ref<eng::SceneObject> weaponCamera;  // "Weapon Camera" (follows this camera)
    eng::Ref<FPSPlayer> FPSPlayerComponent;
    eng::Ref<FPSRigidBodyWalker> walker;
    eng::Ref<SmoothMouseLook> mouseLook;
    eng::Ref<eng::Camera> cam;

    float defaultFov = 60.0f;   // taken from the camera when the controller wakes
    float zoomFov = 0;          // field of view asked for by the aimed weapon (0: none)
    float zoomSmooth = 12.0f;   // 1/s: how fast the field of view follows
    float followSmooth = 4.0f;  // 1/s: how fast a displaced camera returns to the eye
    float bobAmount = 0.035f;   // metres of vertical head bob at walking speed
    float bobSideAmount = 0.02f;
    float bobCycle = 1.8f;       // metres walked per bob cycle (two steps)
    float kickRecovery = 10.0f;  // 1/s

    // The root that follows the eye ("FPS Camera", or this object when it has no parent).
    eng::Transform& root() const;
    // Tilts the view by `degrees` (a hit taken); it eases back.
    void kick(float degrees);
    // Puts the camera at the eye now, without easing (after a teleport).
    void snapToPlayer();

    void onCreate() override;
    void onFrame() override;
    void onLateFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    eng::Vector3 eyePoint() const;
    float kickPitch_ = 0;
    float kickRoll_ = 0;
    float landDip_ = 0;
};

}  // namespace kit
