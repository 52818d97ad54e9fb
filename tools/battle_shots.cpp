// battle_shots: pictures of the battle maps for review. Loads each battle
// scene, stands the camera on a player marker looking into the map, places a
// few enemies in view and writes <out>/battle_<n>.png (n = build index - 2),
// then every enemy kind side by side (<out>/enemies.png; variant 6 alone) and
// each kind in its attack (<out>/enemy_<kind>.png; variant 7 alone).
//
//   SDL_VIDEODRIVER=offscreen build/<dir>/tools/battle_shots docs/images [variant] [width height]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "content/maps/map_layout.h"
#include "content/scene_list.h"
#include "content/templates/resource_paths.h"
#include "content/templates/templates.h"
#include "engine/anim/animator.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/camera.h"
#include "engine/nav/nav_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/enemies/enemy_base.h"
#include "kit/npc_ai.h"
#include "tools/shot_window.h"

using eng::Quaternion;
using eng::SceneObject;
using eng::Vector3;

namespace {

struct Pose {
    const char* path;
    float forward;  // metres ahead of the camera
    float side;     // metres to the right
    int aniState;
    float turn;  // degrees away from facing the camera
};

// Who stands in the picture: soldiers aiming, a rocket soldier, zombies
// shambling, and the armed boss farther back.
const Pose kCast[] = {
    {content::paths::kEnemyRifle, 9.0f, -2.4f, 3, 0},
    {content::paths::kZombieMelee[0], 7.0f, 2.2f, 1, 20},
    {content::paths::kEnemyRocket, 15.0f, 4.5f, 0, -25},
    {content::paths::kZombieMelee[1], 12.0f, -6.0f, 4, 35},
    {content::paths::kBoss, 22.0f, 0.5f, 0, 0},
};

Vector3 onGround(const Vector3& p) {
    eng::NavMeshHit hit = eng::NavMesh::samplePosition(p + Vector3{0, 1.0f, 0}, 3.0f);
    return hit ? hit.position : p;
}

// A copy of an enemy template held in one animation: its behaviour and AI
// switched off, so the pose the picture asks for stays.
SceneObject* statue(SceneObject* tpl, const Vector3& at, float yaw, int aniState) {
    SceneObject* e = SceneObject::instantiate(tpl, at, Quaternion::euler(0, yaw, 0), nullptr);
    for (auto* b : e->getComponents<game::EnemyBase>()) b->setEnabled(false);
    if (auto* ai = e->getComponent<kit::AI>()) ai->setEnabled(false);
    if (auto* a = e->getComponentInChildren<eng::Animator>()) a->setInteger("AniState", aniState);
    return e;
}

bool shoot(eng::Engine& engine, eng::Renderer& renderer, int variant, const std::filesystem::path& out) {
    engine.scenes().loadSceneImmediate(content::kFirstBattleScene + variant);
    engine.step(1 / 60.0f);
    const content::maps::MapLayout& m = content::maps::mapLayout(variant);
    if (m.players.empty()) return false;
    const content::maps::Marker& start = m.players[0];
    float yaw = start.yaw;
    Vector3 eye = start.pos + Vector3{0, 1.7f, 0};
    Quaternion look = Quaternion::euler(0, yaw, 0);
    Vector3 fwd = look * Vector3::forward(), right = look * Vector3::right();

    SceneObject* cam = SceneObject::find("Main Camera");
    if (!cam) return false;
    cam->transform().setPosition(eye);
    cam->transform().setRotation(Quaternion::euler(3, yaw, 0));

    for (const Pose& p : kCast) {
        SceneObject* t = eng::Resources::loadTemplate(p.path);
        if (!t) continue;
        Vector3 at = onGround(start.pos + fwd * p.forward + right * p.side);
        Vector3 toCam = eye - at;
        float face = std::atan2(toCam.x, toCam.z) * eng::mathf::kRad2Deg + p.turn;
        statue(t, at, face, p.aniState);
    }
    // Let the animators settle into their poses (and the agents onto the mesh).
    for (int i = 0; i < 40; ++i) engine.step(1 / 60.0f);
    std::filesystem::create_directories(out);
    std::string path = (out / ("battle_" + std::to_string(variant) + ".png")).string();
    bool ok = renderer.screenshot(path);
    std::printf("%s: %s (%s)\n", ok ? "wrote" : "FAILED", path.c_str(), m.title.c_str());
    return ok;
}

// Every enemy template side by side, seen from the front at three quarters,
// on the first map: <out>/enemies.png.
bool lineup(eng::Engine& engine, eng::Renderer& renderer, const std::filesystem::path& out) {
    engine.scenes().loadSceneImmediate(content::kFirstBattleScene);
    engine.step(1 / 60.0f);
    const content::maps::MapLayout& m = content::maps::mapLayout(0);
    Vector3 base = m.players.empty() ? Vector3{} : m.players[0].pos;
    float yaw = m.players.empty() ? 0 : m.players[0].yaw;
    Quaternion look = Quaternion::euler(0, yaw, 0);
    Vector3 fwd = look * Vector3::forward(), right = look * Vector3::right();
    const auto& list = content::enemyTemplates();
    const int states[] = {3, 3, 8, 1, 0, 4, 0, 8, 5};
    for (size_t i = 0; i < list.size(); ++i) {
        float side = (static_cast<float>(i) - (static_cast<float>(list.size()) - 1) * 0.5f) * 1.5f;
        Vector3 at = onGround(base + fwd * 11.0f + right * side);
        statue(eng::Resources::loadTemplate(list[i].path), at, yaw + 180 + 30, states[i % 9]);
    }
    SceneObject* cam = SceneObject::find("Main Camera");
    cam->transform().setPosition(base + Vector3{0, 1.9f, 0} + fwd * 1.5f);
    cam->transform().setRotation(Quaternion::euler(4, yaw, 0));
    for (int i = 0; i < 40; ++i) engine.step(1 / 60.0f);
    std::string path = (out / "enemies.png").string();
    bool ok = renderer.screenshot(path);
    std::printf("%s: %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

// Close views of one template from the front, the side and above the
// shoulder (VS_SHOTS_CLOSEUP=<template path>): <out>/closeup_<view>.png.
bool closeup(eng::Engine& engine, eng::Renderer& renderer, const std::filesystem::path& out, const char* path,
             int aniState) {
    engine.scenes().loadSceneImmediate(content::kFirstBattleScene);
    engine.step(1 / 60.0f);
    const content::maps::MapLayout& m = content::maps::mapLayout(0);
    Vector3 at = onGround(m.players[0].pos + Vector3{0, 0, 6});
    SceneObject* t = eng::Resources::loadTemplate(path);
    if (!t) return false;
    SceneObject* e = statue(t, at, 0, aniState);
    for (int i = 0; i < 30; ++i) engine.step(1 / 60.0f);
    SceneObject* cam = SceneObject::find("Main Camera");
    struct View {
        const char* name;
        float yaw;
    };
    bool ok = true;
    for (View v : {View{"front", 180}, View{"side", 270}, View{"back", 20}}) {
        Quaternion r = Quaternion::euler(10, v.yaw, 0);
        cam->transform().setRotation(r);
        cam->transform().setPosition(at + Vector3{0, 1.2f, 0} - r * Vector3::forward() * 3.2f);
        engine.step(1 / 60.0f);
        ok = renderer.screenshot((out / (std::string("closeup_") + v.name + ".png")).string()) && ok;
    }
    e->destroyImmediate();
    return ok;
}

// One picture per enemy kind in its attack, seen at three quarters on the
// second map: <out>/enemy_<kind>.png.
bool portraits(eng::Engine& engine, eng::Renderer& renderer, const std::filesystem::path& out) {
    struct Portrait {
        const char* path;
        int aniState;
        float seconds;  // into the clip: the moment of the strike, throw or shot
        const char* file;
    };
    const Portrait cast[] = {
        {content::paths::kZombieMelee[0], 5, 0.45f, "enemy_zombie.png"},
        {content::paths::kZombieRanged, 8, 0.4f, "enemy_zombie_ranged.png"},
        {content::paths::kZombieBoss, 7, 0.55f, "enemy_zombie_boss.png"},
        {content::paths::kZombieBossRanged, 8, 0.4f, "enemy_zombie_boss_ranged.png"},
        {content::paths::kEnemyRocket, 3, 0.5f, "enemy_rocket.png"},
        {content::paths::kBoss, 4, 0.2f, "enemy_boss.png"},
    };
    bool ok = true;
    for (const Portrait& p : cast) {
        engine.scenes().loadSceneImmediate(content::kFirstBattleScene + 1);
        engine.step(1 / 60.0f);
        const content::maps::MapLayout& m = content::maps::mapLayout(1);
        Vector3 base = m.players.empty() ? Vector3{} : m.players[0].pos;
        float yaw = m.players.empty() ? 0 : m.players[0].yaw;
        Quaternion look = Quaternion::euler(0, yaw, 0);
        SceneObject* t = eng::Resources::loadTemplate(p.path);
        if (!t) {
            ok = false;
            continue;
        }
        float size = t->transform().localScale().y;
        Vector3 at = onGround(base + look * Vector3::forward() * (2.6f + 1.2f * size));
        statue(t, at, yaw + 180 + 35, p.aniState);
        SceneObject* cam = SceneObject::find("Main Camera");
        cam->transform().setPosition(base + Vector3{0, 1.1f + 0.3f * size, 0});
        cam->transform().setRotation(Quaternion::euler(4, yaw, 0));
        // Into the pose, then to the moment in the clip.
        for (int i = 0; i < 12 + static_cast<int>(p.seconds * 60); ++i) engine.step(1 / 60.0f);
        std::string file = (out / p.file).string();
        bool shot = renderer.screenshot(file);
        std::printf("%s: %s\n", shot ? "wrote" : "FAILED", file.c_str());
        ok = ok && shot;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1] : "docs/images";
    int only = argc > 2 ? std::atoi(argv[2]) : -1;
    int width = argc > 4 ? std::atoi(argv[3]) : 1280, height = argc > 4 ? std::atoi(argv[4]) : 720;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::App::setDataPath(VS_SOURCE_ASSETS);

    eng::Window window;
    if (!tools::openShotWindow(window, width, height)) return 1;
    int failures = 0;
    {
        app::GameSession session(app::GameSession::Poses::All);
        eng::Engine& engine = session.engine();
        eng::Renderer& renderer = engine.system<eng::Renderer>();
        if (!renderer.attach(window)) {
            std::fprintf(stderr, "the renderer did not start on %s\n", window.glVersion().c_str());
            return 1;
        }
        session.installScenes();
        if (const char* path = std::getenv("VS_SHOTS_CLOSEUP")) {
            const char* st = std::getenv("VS_SHOTS_STATE");
            failures += closeup(engine, renderer, out, path, st ? std::atoi(st) : 0) ? 0 : 1;
            only = -2;
        }
        for (int v = 0; v < content::kBattleVariants; ++v)
            if (only == -1 || only == v) failures += shoot(engine, renderer, v, out) ? 0 : 1;
        if (only == -1 || only == content::kBattleVariants) failures += lineup(engine, renderer, out) ? 0 : 1;
        if (only == -1 || only == content::kBattleVariants + 1) failures += portraits(engine, renderer, out) ? 0 : 1;
        renderer.detach();
    }
    window.close();
    return failures == 0 ? 0 : 1;
}
