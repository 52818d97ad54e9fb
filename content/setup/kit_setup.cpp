/*
 * Fits the kit's player with the game's weapons and sounds, and builds a walled test range to try
 * them in. installKit queues attachPlayer for each battle scene and registers the range as a scene
 * of its own, whose builder calls the same attachPlayer. Both places therefore get an identically
 * equipped player, except that the range passes no weapon camera and hands out all weapons and
 * ammunition.
 */
#include "content/setup/kit_setup.h"

#include <string>

#include "content/art/props.h"
#include "content/attach.h"
#include "content/maps/map_layout.h"
#include "content/scene_hooks.h"
#include "content/weapons/weapon_order.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/layers.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/kit_driver.h"
#include "kit/kit_layers.h"
#include "kit/player_rig.h"
#include "kit/player_weapons.h"
#include "kit/target_dummy.h"
#include "kit/weapon_effects.h"

namespace content {

using eng::Color;
using eng::Quaternion;
using eng::SceneObject;
using eng::Vector3;

namespace {

// Gives null for an unregistered sound, which callers store as it is or skip.
eng::AudioClipPtr clip(const std::string& path) {
    if (!eng::Resources::has<eng::AudioClip>(path)) return nullptr;
    return eng::Resources::load<eng::AudioClip>(path);
}

// A solid block standing on the ground at `foot` (mesh and collider).
SceneObject* block(const std::string& name, SceneObject* parent, const Vector3& foot, const Vector3& size,
                   const Color& c, const Vector3& euler = {}) {
    SceneObject* o = SceneObject::create(name, parent);
    o->transform().setPosition(foot);
    o->transform().setEulerAngles(euler);
    attachMesh(o, art::blockMesh(size, c));
    // The box is centred half its height above the origin, so its bottom sits at `foot`. The
    // ground, placed at -1 with height 1, has its top at 0.
    attachBox(o, size, {0, size.y * 0.5f, 0});
    return o;
}

void buildKitRange() {
    // One default sky drives both the sun's angle and light and the scene's sky, so they match.
    maps::Sky sky;
    SceneObject* sun = SceneObject::create("Directional Light");
    sun->transform().setRotation(Quaternion::euler(sky.sunEuler));
    attachSun(sun, sky);
    applySky(sky);

    SceneObject* range = SceneObject::create("Range");
    SceneObject* ground = block("Ground", range, {0, -1, 0}, {60, 1, 90}, Color::hex(0x6d7366));
    ground->setTag("terrain");
    const Color wall = Color::hex(0x8c8474);
    block("Wall North", range, {0, 0, 45}, {60, 4, 1}, wall);
    block("Wall South", range, {0, 0, -45}, {60, 4, 1}, wall);
    block("Wall East", range, {30, 0, 0}, {1, 4, 90}, wall);
    block("Wall West", range, {-30, 0, 0}, {1, 4, 90}, wall);
    // Movement: a 20-degree ramp onto a deck, steps, a low tunnel to crouch through.
    block("Deck", range, {-18, 0, 0}, {8, 2, 10}, Color::hex(0x7a6e5c))->setTag("terrain");
    block("Ramp", range, {-18, -0.45f, -10.2f}, {6, 0.3f, 6.2f}, Color::hex(0x7a6e5c), {-20, 0, 0})
        ->setTag("terrain");
    // Each step is half a metre deep and starts where the last one ends, with tops at 0.25, 0.5,
    // 0.75 and 1.0. All four stand on the ground, so there are no gaps beneath them.
    for (int i = 0; i < 4; ++i)
        block("Step" + std::to_string(i), range, {-8, 0, -6 + 0.5f * static_cast<float>(i)},
              {3, 0.25f * static_cast<float>(i + 1), 0.5f}, Color::hex(0x9a917e));
    // The roof rests on side walls 1.35 high, which is the headroom. The walls' inner faces are at
    // x 8.9 and 11.1, leaving a passage 2.2 wide, and their outer faces line up with the roof's
    // edges.
    block("Tunnel Roof", range, {10, 1.35f, -10}, {3, 0.4f, 4}, wall);
    block("Tunnel Left", range, {8.7f, 0, -10}, {0.4f, 1.35f, 4}, wall);
    block("Tunnel Right", range, {11.3f, 0, -10}, {0.4f, 1.35f, 4}, wall);
    // Cover and a metal can (the impacts spark on it).
    block("Crate", range, {3, 0, -5}, {1.2f, 1.2f, 1.2f}, Color::hex(0x9a6b3a));
    SceneObject* can = SceneObject::create("Metal Can", range);
    can->transform().setPosition({-3, 0, -4});
    can->setTag("Metal");
    attachMesh(can, art::explosiveCanMesh());
    attachBox(can, {0.6f, 0.9f, 0.6f}, {0, 0.45f, 0});

    // Targets at 10, 20 and 40 m down the lane.
    const Vector3 spots[] = {{0, 0, -10}, {-4, 0, 0}, {5, 0, 20}};
    const char* names[] = {"Dummy10", "Dummy20", "Dummy40"};
    // The names give the distance along z from the player's start at -20: z -10 is 10 m away, 0 is
    // 20 m and 20 is 40 m.
    for (int i = 0; i < 3; ++i) {
        SceneObject* d = SceneObject::create(names[i], range);
        d->transform().setPosition(spots[i]);
        d->setLayer(kit::layers::Enemy);
        attachMesh(d, art::blockMesh({0.6f, 1.5f, 0.35f}, Color::hex(0xc8b48a)));
        attachBox(d, {0.6f, 1.5f, 0.35f}, {0, 0.75f, 0});
        // A separate child with its own collider, placed at 1.5 where the body block ends. It
        // needs the Enemy layer set again, as the body's was set on that object alone.
        SceneObject* head = SceneObject::create("Head", d);
        head->setLayer(kit::layers::Enemy);
        head->transform().setLocalPosition({0, 1.5f, 0});
        attachMesh(head, art::blockMesh({0.3f, 0.32f, 0.3f}, Color::hex(0xd8c49a)));
        attachBox(head, {0.3f, 0.32f, 0.3f}, {0, 0.16f, 0});
        auto* t = d->addComponent<kit::TargetDummy>();
        t->maxHitPoints = t->hitPoints = 150;
    }

    // Slightly above the ground's top at 0, so the player does not start inside it.
    const Vector3 start{0, 0.02f, -20};
    SceneObject* cam = SceneObject::create("Main Camera");
    cam->setTag("MainCamera");
    // Eye level, 1.6 above the player's feet.
    cam->transform().setPosition(start + Vector3{0, 1.6f, 0});
    SceneObject* player = SceneObject::create("FPS Player");
    player->setTag("Player");
    player->setLayer(kit::layers::Player);
    player->transform().setPosition(start);
    kit::PlayerRig rig = attachPlayer(player, cam, nullptr);
    if (rig.playerWeapons) rig.playerWeapons->GiveAllWeaponsAndAmmo();
}

}  // namespace

kit::PlayerRig attachPlayer(SceneObject* player, SceneObject* mainCamera, SceneObject* weaponCamera) {
    kit::PlayerRig rig = kit::buildPlayerRig(player, mainCamera, weaponCamera);
    // Without a weapons component the rig is returned as built, with no sounds set either. Past
    // this point fpsPlayer, walker and effects are used unchecked, so a rig with weapons must have
    // them too.
    if (!rig.playerWeapons) return rig;
    rig.playerWeapons->setWeaponOrder(weapons::buildWeapons(rig.weapons));
    // These slot numbers are positions in the order set just above, so a change to that order must
    // keep them in step.
    rig.playerWeapons->firstWeapon = weapons::kStartingSlot;
    rig.playerWeapons->grenadeWeapon = weapons::kGrenadeSlot;
    rig.playerWeapons->unarmedWeapon = weapons::kUnarmedSlot;
    rig.fpsPlayer->painSnd = clip("Audio/PlayerHurt");
    rig.fpsPlayer->dieSnd = clip("Audio/Death");
    // Missing footsteps are skipped, so the list holds no nulls and may be shorter than four.
    for (int i = 0; i < 4; ++i)
        if (auto c = clip("Audio/Footstep" + std::to_string(i))) rig.walker->footsteps.push_back(c);
    rig.effects->impactSnd = clip("Audio/BulletHit");
    rig.effects->explosionSnd = clip("Audio/Explosion");
    return rig;
}

void installKit(eng::Engine& engine) {
    kit::layers::nameLayers();
    static bool registered = false;
    // The builder list and driver commands are shared, not tied to one engine, so they are filled
    // once; a second entry would attach the player twice in each battle scene.
    if (!registered) {
        registered = true;
        weapons::registerWeaponResources();
        battleSceneBuilders().push_back(
            [](BattleSceneParts& s) { attachPlayer(s.fpsPlayer, s.mainCamera, s.weaponCamera); });
        kit::registerDriverCommands();
    }
    // Outside the guard because the scene list belongs to the engine passed in, and each engine
    // needs its own entry.
    engine.scenes().registerScene(kKitRangeScene, "kit_range", [] { buildKitRange(); });
}

}  // namespace content
