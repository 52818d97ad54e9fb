/*
 * Assembles a first-person player from a player object and a main camera: it adds the missing
 * components, creates the view and weapon objects and links them to each other. The order matters,
 * since each stage uses the pieces made before it: body, look object, main camera, weapon camera,
 * weapons, then the player's own links. Components already on the objects are reused, but "FPS
 * Camera" and "Weapons" are created on each call, so a player should be built once. Without a
 * player or main camera it logs an error and returns an empty rig.
 */
#include "kit/player_rig.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/camera.h"
#include "engine/physics/character_body.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "kit/camera_control.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/input_control.h"
#include "kit/kit_layers.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"
#include "kit/weapon_effects.h"

namespace kit {

// Returns a reference so that a caller can install a factory by assigning to it. While it is
// empty, or when the factory returns null, the rig adds a plain InputControl.
std::function<InputControl*(eng::SceneObject*)>& inputFactory() {
    static std::function<InputControl*(eng::SceneObject*)> f;
    return f;
}

namespace {
// The arguments are used only when the component has to be added; an existing one is returned as
// it is.
template <class T, class... A>
T* ensure(eng::SceneObject* o, A&&... args) {
    if (T* t = o->getComponent<T>()) return t;
    return o->addComponent<T>(std::forward<A>(args)...);
}
}  // namespace

PlayerRig buildPlayerRig(eng::SceneObject* player, eng::SceneObject* mainCamera,
                         eng::SceneObject* weaponCamera) {
    PlayerRig r;
    if (!player || !mainCamera) {
        eng::log::error("kit: the player rig needs the player and the main camera objects");
        return r;
    }
    r.player = player;
    r.mainCamera = mainCamera;

    // The body, in the order the frame needs: input first, then movement, then the player.
    r.input = player->getComponent<InputControl>();
    if (!r.input && inputFactory()) r.input = inputFactory()(player);
    if (!r.input) r.input = player->addComponent<InputControl>();
    if (!player->getComponent<eng::CharacterBody>()) player->addComponent<eng::CharacterBody>();
    auto* voice = ensure<eng::AudioSource>(player);
    // Set on a source the scene supplied as well, not only on a new one.
    voice->playOnAwake = false;
    r.walker = ensure<FPSRigidBodyWalker>(player);
    r.fpsPlayer = ensure<FPSPlayer>(player);
    r.walker->FPSPlayerComponent = r.fpsPlayer;
    r.walker->InputComponent = r.input;
    r.input->FPSPlayerComponent = r.fpsPlayer;
    r.input->m_FPSRigidBodyWalker = r.walker;

    // The view: "FPS Camera" at the eye, turned with the player.
    const eng::Vector3 eye = player->transform().position() + eng::Vector3{0, r.walker->standingEyeHeight, 0};
    // Only the player's yaw is taken, so a tilted player object doesn't tilt the view. The look
    // component starts from the same rotation.
    const eng::Quaternion facing = eng::Quaternion::euler(0, player->transform().eulerAngles().y, 0);
    r.fpsCamera = eng::SceneObject::create("FPS Camera");
    r.fpsCamera->transform().setPositionAndRotation(eye, facing);
    r.mouseLook = r.fpsCamera->addComponent<SmoothMouseLook>();
    r.mouseLook->setStartRotation(facing);
    r.mouseLook->playerObj = player;
    r.mouseLook->InputComponent = r.input;

    // Must be read before the reparenting, which can move the camera in the world; it is written
    // back below.
    eng::Vector3 camWorld = mainCamera->transform().position();
    mainCamera->transform().setParent(&r.fpsCamera->transform(), false);
    mainCamera->transform().setLocalRotation(eng::Quaternion::identity());
    mainCamera->transform().setPosition(camWorld);  // kept where the scene put it; the controller eases it in
    auto* cam = ensure<eng::Camera>(mainCamera);
    // Clears only the Gun bit (8, value 256), so the main camera leaves the weapons to the weapon
    // camera: a mask of 0xFFFFFFFF becomes 0xFFFFFEFF.
    cam->cullingMask &= ~(1u << kit::layers::Gun);
    if (!mainCamera->getComponent<eng::AudioListener>()) mainCamera->addComponent<eng::AudioListener>();
    r.cameraControl = ensure<CameraControl>(mainCamera);
    r.cameraControl->cam = cam;
    // Taken from the camera as the scene set it up, so that a scene can choose its own normal view
    // angle.
    r.cameraControl->defaultFov = cam->fieldOfView;
    r.cameraControl->playerObj = player;
    r.cameraControl->FPSPlayerComponent = r.fpsPlayer;
    r.cameraControl->walker = r.walker;
    r.cameraControl->mouseLook = r.mouseLook;

    // The weapon view: under the player (made there when the scene has none), on the main camera's pose.
    if (!weaponCamera) weaponCamera = player->findChild("Weapon Camera");
    if (!weaponCamera) weaponCamera = eng::SceneObject::create("Weapon Camera", player);
    // Has to follow the placing of the main camera above, whose final pose it copies.
    weaponCamera->transform().setPositionAndRotation(mainCamera->transform().position(),
                                                     mainCamera->transform().rotation());
    r.weaponCamera = weaponCamera;
    r.cameraControl->weaponCamera = weaponCamera;
    auto* wcam = weaponCamera->getComponent<eng::Camera>();
    // These lens values apply only to a camera made here; one from the scene keeps its own. Depth,
    // clear flags and mask are set in both cases.
    if (!wcam) {
        wcam = weaponCamera->addComponent<eng::Camera>();
        wcam->fieldOfView = 50;
        wcam->nearClipPlane = 0.01f;
        wcam->farClipPlane = 10;
    }
    // One above the main camera, so it draws afterwards: a main depth of 0 gives 1. Clearing only
    // depth keeps the picture already drawn, while walls close to the player can't hide the
    // weapon.
    wcam->depth = cam->depth + 1;
    wcam->clearFlags = eng::CameraClearFlags::Depth;
    wcam->cullingMask = 1u << kit::layers::Gun;

    r.weapons = eng::SceneObject::create("Weapons", weaponCamera);
    r.weapons->setLayer(kit::layers::Gun);
    r.effects = r.weapons->addComponent<WeaponEffects>();
    r.playerWeapons = r.weapons->addComponent<PlayerWeapons>();
    r.playerWeapons->cameraObj = mainCamera;
    r.playerWeapons->FPSPlayerComponent = r.fpsPlayer;
    r.playerWeapons->WeaponEffectsComponent = r.effects;
    r.cameraControl->weaponObj = r.weapons;

    // The player's links come last because the weapons, camera control and look component don't
    // exist yet when FPSPlayer is added. Code that runs during that add can't count on them.
    r.fpsPlayer->FPSWalkerComponent = r.walker;
    r.fpsPlayer->InputComponent = r.input;
    r.fpsPlayer->PlayerWeaponsComponent = r.playerWeapons;
    r.fpsPlayer->CameraControlComponent = r.cameraControl;
    r.fpsPlayer->MouseLookComponent = r.mouseLook;
    r.fpsPlayer->aSource = voice;

    // Weapons in hand and thrown grenades never bump into the player.
    eng::Physics::ignoreLayerCollision(kit::layers::Gun, kit::layers::Player);
    eng::Physics::ignoreLayerCollision(kit::layers::Grenade, kit::layers::Player);
    return r;
}

}  // namespace kit
