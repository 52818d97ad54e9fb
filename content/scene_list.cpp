/*
 * Registers a build function for each scene index and holds the lists through which other modules
 * add to those scenes. Loading a scene runs its function, which creates the scene's own objects
 * first and then calls the matching builders in the order they were appended. Battle and Climb
 * scenes gather their objects in a BattleSceneParts and share buildBattleCommon, so one builder
 * list serves both. Builders have to be appended before the scene loads to take part in it.
 */
#include "content/scene_list.h"

#include <string>

#include "content/art/mesh_builder.h"
#include "content/art/props.h"
#include "content/attach.h"
#include "content/maps/map_layout.h"
#include "content/maps/map_scene.h"
#include "content/scene_hooks.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "kit/kit_layers.h"

namespace content {

using eng::Quaternion;
using eng::SceneObject;
using eng::Vector3;

// The list is created on the first call, so a module can append even during static initialisation.
// The three accessors return references, so appends land in the list the scenes read.
std::vector<PersistentRootBuilder>& persistentRootBuilders() {
    static std::vector<PersistentRootBuilder> b;
    return b;
}
std::vector<BattleSceneBuilder>& battleSceneBuilders() {
    static std::vector<BattleSceneBuilder> b;
    return b;
}
std::vector<SceneBuilder>& homeSceneBuilders() {
    static std::vector<SceneBuilder> b;
    return b;
}

namespace {

SceneObject* makeMainCamera(const Vector3& pos) {
    SceneObject* cam = SceneObject::create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition(pos);
    attachCamera(cam, 60, 0.1f, 300, CameraRole::World);
    return cam;
}

// The early return skips the builders as well, so nothing is added to the root twice. The check
// goes by name among the persistent scene's roots, so the root must keep its name and stay at the
// top level.
void buildFirstScene() {
    eng::SceneManager& scenes = eng::Engine::get().scenes();
    // Loading scene 0 again (a restart of the runner) must not make a second root.
    if (eng::Scene* p = scenes.persistentScene())
        for (auto& r : p->roots())
            if (r->name() == kPersistentRootName) return;
    SceneObject* root = SceneObject::create(kPersistentRootName);
    scenes.dontDestroyOnLoad(root);
    // A builder must not append to the list it is called from: growing the vector would invalidate
    // this loop. The same holds for the other builder loops.
    for (auto& b : persistentRootBuilders()) b(root);
}

void buildHomeScene() {
    makeMainCamera({0, 1.6f, -6});
    SceneObject* sun = SceneObject::create("Directional Light");
    maps::Sky sky;
    sun->transform().setRotation(Quaternion::euler(sky.sunEuler));
    attachSun(sun, sky);
    applySky(sky);
    // A small backdrop: a crate stack and a barrel on a pad, seen behind the menus.
    SceneObject* set = SceneObject::create("Backdrop");
    SceneObject* pad = SceneObject::create("Pad", set);
    attachMesh(pad, art::blockMesh({12, 0.2f, 8}, eng::Color::hex(0x5a5f52)));
    SceneObject* crate = SceneObject::create("Crate", set);
    crate->transform().setPosition({-1.5f, 0.2f, 1});
    attachMesh(crate, art::crateMesh({1.2f, 1.2f, 1.2f}, eng::Color::hex(0x9a6b3a)));
    SceneObject* can = SceneObject::create("Can", set);
    can->transform().setPosition({1.2f, 0.2f, 0.5f});
    attachMesh(can, art::explosiveCanMesh());
    for (auto& b : homeSceneBuilders()) b();
}

// What the Normal battles and the Climb scene share: interface canvas, camera,
// player, and the slots for the battle managers.
void buildBattleCommon(BattleSceneParts& s, const Vector3& start, float startYaw) {
    s.uiCanvas = SceneObject::create("UI Canvas");
    s.uiCanvas->setLayer(kit::layers::UI);
    attachCanvas(s.uiCanvas, false);
    // Starts six units above the player's start; in the Climb scene that is (0, 6, -12).
    s.mainCamera = makeMainCamera(start + Vector3{0, 6, 0});
    s.fpsPlayer = SceneObject::create("FPS Player");
    s.fpsPlayer->setTag("Player");
    s.fpsPlayer->setLayer(kit::layers::Player);
    s.fpsPlayer->transform().setPosition(start);
    s.fpsPlayer->transform().setRotation(Quaternion::euler(0, startYaw, 0));
    // A child of the player, so its position is an offset from the player and it turns with the
    // start yaw.
    s.weaponCamera = SceneObject::create("Weapon Camera", s.fpsPlayer);
    s.weaponCamera->transform().setLocalPosition({0, 1.6f, 0});
    attachCamera(s.weaponCamera, 50, 0.01f, 10, CameraRole::Weapon);
    // These four are created bare, as named slots for the builders to put components on.
    s.battleM = SceneObject::create("battleM");
    s.bornPoint = SceneObject::create("BornPoint");
    s.enemyControl = SceneObject::create("EnemyControl");
    s.battleMainClimb = SceneObject::create("BattleMainClimb");
}

void buildBattleScene(int variant) {
    // Lives only for this call. Builders may copy the object pointers out of it but must not keep
    // a reference to the struct itself.
    BattleSceneParts s;
    s.buildIndex = kFirstBattleScene + variant;
    s.variant = variant;
    const maps::MapLayout& layout = maps::mapLayout(variant);
    s.layout = &layout;
    maps::MapSceneObjects m = maps::buildMapScene(layout);
    s.map = m.map;
    s.editor = m.editor;
    // A layout without players starts at the origin, facing yaw 0; otherwise only the first entry
    // is used.
    Vector3 start = layout.players.empty() ? Vector3{} : layout.players[0].pos;
    float yaw = layout.players.empty() ? 0 : layout.players[0].yaw;
    buildBattleCommon(s, start, yaw);
    // Last, so that its mesh is built once every source of the scene is awake.
    buildSceneNavigation(SceneObject::create("NavMesh", s.map));
    for (auto& b : battleSceneBuilders()) b(s);
}

void buildClimbScene() {
    // variant stays -1 and layout and editor stay null here, so a builder that serves both kinds
    // of scene must test them before use.
    BattleSceneParts s;
    s.buildIndex = kClimbScene;
    // The floor layouts are made by the Climb code under "Floors"; until then
    // the scene has a plain pad to stand on.
    s.map = SceneObject::create("Floors");
    SceneObject* pad = SceneObject::create("Overture", s.map);
    SceneObject* ground = SceneObject::create("Ground", pad);
    ground->setTag("terrain");
    // Lowered by half the pad's thickness of 1, which puts the top of a box centred on the object
    // at y 0, the height the player starts at.
    ground->transform().setPosition({0, -0.5f, 0});
    auto mesh = art::blockMesh({40, 1, 40}, eng::Color::hex(0x6d7366));
    attachMapMesh(ground, mesh, "climb");
    attachBox(ground, {40, 1, 40});
    markNavigationSource(ground, mesh, true);
    maps::Sky sky;
    SceneObject* sun = SceneObject::create("Directional Light");
    sun->transform().setRotation(Quaternion::euler(sky.sunEuler));
    attachSun(sun, sky);
    applySky(sky);
    buildBattleCommon(s, {0, 0, -12}, 0);
    for (auto& b : battleSceneBuilders()) b(s);
}

}  // namespace

void registerSceneList(eng::SceneManager& scenes) {
    scenes.registerScene(kFirstScene, "first", [] { buildFirstScene(); });
    scenes.registerScene(kHomeScene, "home", [] { buildHomeScene(); });
    // v is captured by value because the function runs long after the loop ends. Variant 5 takes
    // index 7, directly below kClimbScene, so a seventh variant would collide with it.
    for (int v = 0; v < kBattleVariants; ++v)
        scenes.registerScene(kFirstBattleScene + v, "battle" + std::to_string(v), [v] { buildBattleScene(v); });
    scenes.registerScene(kClimbScene, "climb", [] { buildClimbScene(); });
}

}  // namespace content
