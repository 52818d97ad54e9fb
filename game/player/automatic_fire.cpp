/*
 * Each frame combines the rest condition with the weapon's aim test into one fire flag, paced by a
 * timer for semi-automatic weapons, and submits it even when false, so losing the target also ends
 * the fire.
 */
#include "game/player/automatic_fire.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "game/data/last_data_manager.h"
#include "game/player/arm_xifu.h"
#include "kit/input_control.h"
#include "kit/player_weapons.h"
#include "kit/weapon_behavior.h"

namespace game {

void AutoMaticFire::onCreate() { instance = this; }

void AutoMaticFire::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void AutoMaticFire::onStart() {
    playerWeapons = kit::PlayerWeapons::m_this;
}

bool AutoMaticFire::bShoot() {
    // Looked up again here in case the weapon manager did not exist yet at onStart.
    if (!playerWeapons) playerWeapons = kit::PlayerWeapons::m_this;
    kit::PlayerWeapons* pw = playerWeapons.get();
    if (!pw) return false;
    wb = pw->behaviorAt(pw->currentWeapon);
    kit::WeaponBehavior* w = wb.get();
    return w && eng::Camera::main() && w->aimsAtTarget();
}

void AutoMaticFire::onFrame() {
    if (!LastDataManager::isAutoMaticFire) return;  // the flags stay as the HUD set them
    kit::InputControl* input = kit::InputControl::instance.get();
    if (!input) return;
    // Paused, dead or choosing an addition: nothing is shot (and nothing held from before).
    const bool seen = !armXifu::suspended() && bShoot();
    // Read after bShoot, which refreshes wb; while suspended bShoot is skipped and wb may be old,
    // but seen is false then.
    kit::WeaponBehavior* w = wb.get();
    bool fire = false;
    if (seen && w && !w->semiAuto) {
        fire = true;
    } else if (seen) {
        // Time adds up only while a target is seen. With waitTime 0.3 and frames of 0.125 s, the
        // third frame fires (0.375) and the remainder is dropped.
        deltaTime += eng::Time::deltaTime();
        if (deltaTime >= waitTime) {
            fire = true;
            deltaTime = 0;
        }
    }
    kit::InputIntent intent;
    intent.fireHold = intent.firePress = fire;
    input->submit(kit::InputSource::AutoFire, intent);
}

void AutoMaticFire::inspect(eng::Inspector& in) {
    in("deltaTime", deltaTime);
    in("waitTime", waitTime);
}

}  // namespace game
