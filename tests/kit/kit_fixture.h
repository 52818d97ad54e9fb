/*
 * Gives the kit's tests an engine with a floor, and helpers that add targets, a player and guns.
 * The order matters: makePlayer() creates the rig and sizes the slots, gun() hangs weapons on that
 * rig and files them in the slots, and arm() hands the slots to the weapon manager. Time moves
 * only when a test calls frames() or seconds(), or arm(), which steps two frames.
 */
#pragma once
// A floor, the player rig and a few plain weapons, for the kit's tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "kit/camera_control.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/input_control.h"
#include "kit/kit_layers.h"
#include "kit/player_rig.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"
#include "kit/target_dummy.h"
#include "kit/thrown_grenade.h"
#include "kit/weapon_behavior.h"
#include "kit/weapon_effects.h"

namespace kit_test {

constexpr float kDt = 1.0f / 60.0f;

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        listener = eng::log::addListener([this](eng::LogLevel l, const std::string& m) {
            if (l != eng::LogLevel::Info) logged.push_back(m);
        });
        eng::log::setStderrLevel(eng::LogLevel::Error);
        // One unit thick and centred at y = -0.5, so the top lies at y = 0, where the targets
        // stand.
        box("Floor", {0, -0.5f, 0}, {200, 1, 200});
    }
    void TearDown() override {
        // The hooks are static and tests fill them with lambdas that capture locals by reference.
        // Left in place, they would refer to variables of a finished test.
        kit::FPSPlayer::hooks() = {};
        kit::PlayerWeapons::hooks() = {};
        kit::WeaponBehavior::hooks() = {};
        kit::ThrownGrenade::hooks() = {};
        eng::log::removeListener(listener);
        eng::log::setStderrLevel(eng::LogLevel::Info);
    }

    eng::SceneObject* box(const std::string& name, const eng::Vector3& pos, const eng::Vector3& size,
                          int layer = 0) {
        auto* o = eng::SceneObject::create(name);
        o->transform().setPosition(pos);
        o->setLayer(layer);
        o->addComponent<eng::BoxCollider>(size);
        return o;
    }
    // A 1 x 2 x 0.4 target standing on the floor.
    kit::TargetDummy* dummy(const std::string& name, const eng::Vector3& foot,
                            int layer = kit::layers::Enemy) {
        // The box is placed by its centre, so a target 2 high is raised by 1 to put its foot at
        // the given point.
        auto* o = box(name, foot + eng::Vector3{0, 1, 0}, {1, 2, 0.4f}, layer);
        auto* d = o->addComponent<kit::TargetDummy>();
        // A million hit points keep the target alive through the tests' damage, so hits can be
        // counted on it.
        d->maxHitPoints = d->hitPoints = 1e6f;
        return d;
    }

    // The player standing at `foot` facing +z (yaw 0), camera at the eye.
    void makePlayer(const eng::Vector3& foot = {0, 0.02f, 0}, float yaw = 0) {
        auto* player = eng::SceneObject::create("FPS Player");
        player->setTag("Player");
        player->setLayer(kit::layers::Player);
        // The default foot is 0.02 above the floor, so the player starts just clear of it.
        player->transform().setPosition(foot);
        player->transform().setRotation(eng::Quaternion::euler(0, yaw, 0));
        auto* cam = eng::SceneObject::create("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition(foot + eng::Vector3{0, 1.6f, 0});
        rig = kit::buildPlayerRig(player, cam);
        // Clears the guns of an earlier call. gun() indexes this without a bounds check, so a slot
        // must lie from 0 to kSlotCount - 1.
        slots.assign(kit::PlayerWeapons::kSlotCount, nullptr);
    }
    // A hit-scan gun with no spread or recoil, carried, clip full.
    kit::WeaponBehavior* gun(int slot, const std::string& name, float fireRate = 0.1f, int clip = 30,
                             int ammo = 90) {
        auto* o = eng::SceneObject::create(name, rig.weapons);
        o->setLayer(kit::layers::Gun);
        auto* w = o->addComponent<kit::WeaponBehavior>();
        w->haveWeapon = true;
        w->fireRate = fireRate;
        w->bulletsPerClip = w->bulletsToReload = w->bulletsLeft = clip;
        w->ammo = ammo;
        w->maxAmmo = ammo;
        w->shotSpread = 0;
        w->spreadBloom = 0;
        w->recoilAmount = 0;
        w->recoilSide = 0;
        w->damage = 10;
        // Weapons start inactive; the manager brings out the selected one after arm().
        o->setActive(false);
        slots[static_cast<size_t>(slot)] = o;
        return w;
    }
    // Hands the slots to the manager and starts with `first` in hand.
    void arm(int first) {
        // Set before the order is handed over, so the starting slot is already known when the
        // manager receives the weapons.
        rig.playerWeapons->firstWeapon = first;
        rig.playerWeapons->setWeaponOrder(slots);
        frames(2);
    }

    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // Rounds to whole steps: 0.3 s at the default step is 18 frames. A smaller dt takes more
    // frames for the same span.
    void seconds(float s, float dt = kDt) { frames(static_cast<int>(s / dt + 0.5f), dt); }
    // Needs makePlayer() first, since it dereferences the rig's input.
    kit::InputControl& in() { return *rig.input; }
    eng::Vector3 playerPos() { return rig.player->transform().position(); }

    eng::Engine engine;
    kit::PlayerRig rig;
    std::vector<eng::SceneObject*> slots;
    std::vector<std::string> logged;
    int listener = 0;
};

}  // namespace kit_test
