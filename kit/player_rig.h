#pragma once
// Assembles the player from a scene's "FPS Player" and "Main Camera" objects:
// the components on the player, the "FPS Camera" root with the mouse look,
// the main camera under it with the camera controller, the "Weapon Camera"
// (under the player, following the main camera) and the "Weapons" root with
// the weapon manager under it (see camera_control.h for the tree). Weapons are added afterwards under
// `weapons` and handed to PlayerWeapons::setWeaponOrder.
#include <functional>

namespace eng {
class SceneObject;
}

namespace kit {

class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class PlayerWeapons;
class SmoothMouseLook;
class WeaponEffects;

struct PlayerRig {
    eng::SceneObject* player = nullptr;
    eng::SceneObject* fpsCamera = nullptr;
    eng::SceneObject* mainCamera = nullptr;
    eng::SceneObject* weaponCamera = nullptr;
    eng::SceneObject* weapons = nullptr;
    InputControl* input = nullptr;
    FPSRigidBodyWalker* walker = nullptr;
    FPSPlayer* fpsPlayer = nullptr;
    SmoothMouseLook* mouseLook = nullptr;
    CameraControl* cameraControl = nullptr;
    PlayerWeapons* playerWeapons = nullptr;
    WeaponEffects* effects = nullptr;
};

// Makes the input record on a player that has none (the game puts its touch
// reading here); by default a plain kit::InputControl.
std::function<InputControl*(eng::SceneObject* player)>& inputFactory();

// Builds the rig. `weaponCamera` may be null (one is made). Components the
// objects already have are kept.
PlayerRig buildPlayerRig(eng::SceneObject* player, eng::SceneObject* mainCamera,
                         eng::SceneObject* weaponCamera = nullptr);

}  // namespace kit
