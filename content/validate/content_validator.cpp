#include "content/validate/content_validator.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/anim/clip_specs.h"
#include "content/attach.h"
#include "content/game_setup.h"
#include "content/maps/map_layout.h"
#include "content/maps/map_solids.h"
#include "content/maps/walk_grid.h"
#include "content/scene_list.h"
#include "content/templates/resource_paths.h"
#include "content/templates/templates.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace content {

using eng::SceneObject;
using eng::Vector3;

std::string ValidationReport::text() const {
    std::ostringstream os;
    for (const auto& n : notes) os << "note: " << n << "\n";
    for (const auto& e : errors) os << "error: " << e << "\n";
    os << (ok() ? "content: OK" : "content: " + std::to_string(errors.size()) + " error(s)") << "\n";
    return os.str();
}

int largestEnemiesAlive(const std::string& folder, int fallback, ValidationReport& r) {
    std::string path = folder + "/Data.json";
    auto text = eng::files::readText(path);
    if (!text) {
        r.notes.push_back("no " + path + ": assuming at most " + std::to_string(fallback) + " enemies alive");
        return fallback;
    }
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("TemplateLevel") || !j["TemplateLevel"].is_array()) {
        r.errors.push_back(path + " has no \"TemplateLevel\" list");
        return fallback;
    }
    int most = 0;
    for (const auto& row : j["TemplateLevel"])
        if (row.is_object() && row.contains("enemyNumLive") && row["enemyNumLive"].is_number_integer())
            most = std::max(most, row["enemyNumLive"].get<int>());
    r.notes.push_back("level table: at most " + std::to_string(most) + " enemies alive at once");
    return most;
}

void checkMarkerTree(const std::string& where, const SceneObject* editor, int alive, const maps::WalkGrid* grid,
                     ValidationReport& r) {
    auto err = [&](const std::string& what) { r.errors.push_back(where + ": " + what); };
    const SceneObject* born = editor ? editor->findChild("BornPoint") : nullptr;
    if (!born) return err("no \"Editor\"/\"BornPoint\"");
    const SceneObject* group[4];
    const char* names[4] = {"Player", "Enemy", "Can", "Crate"};
    for (int i = 0; i < 4; ++i) {
        group[i] = born->findChild(names[i]);
        if (!group[i] || group[i]->parent() != born) return err(std::string("no \"BornPoint\"/\"") + names[i] + "\"");
    }
    auto count = [](const SceneObject* o) { return static_cast<int>(o->children().size()); };
    if (count(group[0]) < 2) err("fewer than 2 player markers");
    if (count(group[1]) < alive + 3)
        err(std::to_string(count(group[1])) + " enemy markers, " + std::to_string(alive + 3) + " needed");
    if (count(group[2]) < 3) err("fewer than 3 can markers");
    if (count(group[3]) < 3) err("fewer than 3 crate markers");
    std::vector<maps::WalkGrid::Spot> starts;
    auto onGround = [&](const Vector3& p, const std::string& what) {
        if (!grid) return;
        auto s = grid->locate(p);
        if (!s) return err(what + " is not on walkable ground");
        for (const auto& st : starts)
            if (!grid->connected(st, *s)) return err(what + " cannot be reached from every player marker");
    };
    for (auto& pm : group[0]->children()) {
        if (!grid) break;
        auto s = grid->locate(pm->transform().position());
        if (!s)
            err("player marker " + pm->name() + " is not on walkable ground");
        else
            starts.push_back(*s);
    }
    for (auto& em : group[1]->children()) {
        const SceneObject* spawn = em->findChild("Enemy");
        const SceneObject* patrols = em->findChild("patrols");
        if (!spawn || spawn->parent() != em.get() || !patrols || patrols->parent() != em.get()) {
            err("enemy marker " + em->name() + " lacks its \"Enemy\" or \"patrols\" child");
            continue;
        }
        if (patrols->children().size() < 2) err("enemy marker " + em->name() + " has fewer than 2 waypoints");
        onGround(spawn->transform().position(), "enemy marker " + em->name());
        for (auto& wp : patrols->children())
            onGround(wp->transform().position(), "waypoint " + em->name() + "/" + wp->name());
    }
    for (int g : {2, 3})
        for (auto& m : group[g]->children()) onGround(m->transform().position(), std::string(names[g]) + " marker " + m->name());
}

namespace {

struct ExpectedEvent {
    anim::Kind kind;
    const char* clip;
    const char* function;
    float fraction;
};

// The clip events the enemy logic relies on.
const ExpectedEvent kEvents[] = {
    {anim::Kind::RifleSoldier, "AimFire_AK", "ShootEnd", 0.9f},
    {anim::Kind::RifleSoldier, "CronchFire_AK", "ShootEnd", 0.2f},
    {anim::Kind::RifleSoldier, "Shot_down", "ShootEnd", 0.5f},
    {anim::Kind::RifleSoldier, "Shot_up", "ShootEnd", 0.5f},
    {anim::Kind::RifleSoldier, "WalkFire", "ShootEnd", 0.5f},
    {anim::Kind::RifleSoldier, "Reload_AK", "ReloadEnd", 1.0f},
    {anim::Kind::RocketSoldier, "AimFire_RPG", "ShootRocket", 0.25f},
    {anim::Kind::RocketSoldier, "Reload_RPG", "ReloadEnd", 1.0f},
    {anim::Kind::Zombie, "ZombieAttack1", "Attack1", 0.3f},
    {anim::Kind::Zombie, "ZombieAttack1", "ChangeAttackAni", 0.9f},
    {anim::Kind::Zombie, "ZombieAttack1", "PlayAudioAttack1", 0.1f},
    {anim::Kind::Zombie, "ZombieAttack2", "Attack2", 0.2f},
    {anim::Kind::Zombie, "ZombieAttack2", "ChangeAttackAni", 0.9f},
    {anim::Kind::Zombie, "ZombieAttack2", "PlayAudioAttack2", 0.1f},
    {anim::Kind::Zombie, "StrikeHard", "Attack3", 0.25f},
    {anim::Kind::Zombie, "StrikeHard", "ChangeAttackAni", 0.9f},
    {anim::Kind::Zombie, "StrikeHard", "PlayAudioAttack3", 0.1f},
    {anim::Kind::RangedZombie, "Throw", "AttackRanged", 0.3f},
    {anim::Kind::RangedZombie, "Throw", "PlayAudioAttack1", 0.1f},
    {anim::Kind::ZombieBossRanged, "Throw", "AttackRanged", 0.3f},
    {anim::Kind::Boss, "nan_Shoot", "ShootEnd", 0.5f},
    {anim::Kind::Boss, "nan_RunLeft", "ShootLeft", 0.2f},
    {anim::Kind::Boss, "nan_RunRight", "ShootRight", 0.2f},
};

void checkClips(ValidationReport& r) {
    for (const ExpectedEvent& e : kEvents) {
        const auto& ctl = anim::controllerFor(e.kind);
        const anim::ClipSpec* clip = ctl.clip(e.clip);
        if (!clip) {
            r.errors.push_back(ctl.name + ": no clip \"" + e.clip + "\"");
            continue;
        }
        bool found = false;
        for (const auto& ev : clip->events)
            if (ev.function == e.function && std::fabs(ev.time - e.fraction * clip->length) < 1e-4f) found = true;
        if (!found)
            r.errors.push_back(ctl.name + ": clip \"" + e.clip + "\" lacks \"" + e.function + "\" at " +
                               std::to_string(e.fraction) + " of its length");
    }
    for (int k = 0; k <= static_cast<int>(anim::Kind::Boss); ++k) {
        const auto& ctl = anim::controllerFor(static_cast<anim::Kind>(k));
        for (const auto& st : ctl.states)
            if (!ctl.clip(st.clip)) r.errors.push_back(ctl.name + ": state without clip \"" + st.clip + "\"");
    }
}

void checkTemplates(ValidationReport& r) {
    for (const auto& t : enemyTemplates()) {
        SceneObject* root = eng::Resources::loadTemplate(t.path);
        if (!root) {
            r.errors.push_back(std::string("no template at ") + t.path);
            continue;
        }
        for (const auto& c : t.requiredChildren)
            if (!root->findChild(c)) r.errors.push_back(std::string(t.path) + ": no part \"" + c + "\"");
        if (root->layer() != layer::NPCs) r.errors.push_back(std::string(t.path) + ": not on the NPC layer");
    }
    for (const auto& p : paths::kPools)
        if (!eng::Resources::loadTemplate(p.path))
            r.errors.push_back("pool \"" + std::string(p.pool) + "\": no template at " + p.path);
    for (const char* p : {paths::kCan, paths::kCrate, paths::kCoinRot, paths::kDropItemM})
        if (!eng::Resources::loadTemplate(p)) r.errors.push_back(std::string("no template at ") + p);
    for (const char* p : paths::kDropItems)
        if (!eng::Resources::loadTemplate(p)) r.errors.push_back(std::string("no template at ") + p);
    if (SceneObject* dm = eng::Resources::loadTemplate(paths::kDropItemM); dm && !dm->findChild("root"))
        r.errors.push_back(std::string(paths::kDropItemM) + ": no child \"root\"");
}

void checkScenes(int alive, ValidationReport& r) {
    eng::SceneManager& scenes = eng::Engine::get().scenes();
    for (int i = 0; i <= kClimbScene; ++i)
        if (!scenes.hasScene(i)) r.errors.push_back("no scene at build index " + std::to_string(i));
    for (int v = 0; v < kBattleVariants; ++v) {
        int index = kFirstBattleScene + v;
        std::string where = "scene " + std::to_string(index);
        maps::clearMapCache();
        const maps::MapLayout& layout = maps::mapLayout(v);
        if (layout.id == "fallback") r.errors.push_back(where + ": map file missing or broken, fallback arena used");
        scenes.loadSceneImmediate(index);
        for (const char* name : {"UI Canvas", "FPS Player", "FPS Player/Weapon Camera", "battleM", "BornPoint",
                                 "EnemyControl", "BattleMainClimb"})
            if (!SceneObject::find(name)) r.errors.push_back(where + ": no \"" + name + "\"");
        if (!SceneObject::findWithTag("MainCamera")) r.errors.push_back(where + ": no camera tagged \"MainCamera\"");
        float span = std::max(layout.sizeX, layout.sizeZ);
        if (span < 60 || span > 120) r.errors.push_back(where + ": arena is " + std::to_string(span) + " m across");
        auto grid = maps::WalkGrid::build(layout, maps::mapSolids(layout));
        checkMarkerTree(where + " (" + layout.title + ")", SceneObject::find("Editor"), alive, &grid, r);
    }
    for (int index : {kFirstScene, kHomeScene, kClimbScene}) {
        scenes.loadSceneImmediate(index);
        if (index != kFirstScene && !SceneObject::findWithTag("MainCamera"))
            r.errors.push_back("scene " + std::to_string(index) + ": no camera tagged \"MainCamera\"");
    }
}

}  // namespace

ValidationReport validateContent() {
    ValidationReport r;
    int alive = largestEnemiesAlive(eng::App::dataPath().string(), 10, r);
    checkClips(r);
    checkTemplates(r);
    checkScenes(alive, r);
    if (!haveNavigation()) r.notes.push_back("navigation module not in this build: reachability checked on the walk grid");
    return r;
}

int validateContentCommand() {
    std::unique_ptr<eng::Engine> own;
    if (!eng::Engine::current()) own = std::make_unique<eng::Engine>();
    eng::Engine& engine = eng::Engine::get();
    if (!engine.scenes().hasScene(kFirstBattleScene)) installGame(engine);
    registerTemplates();
    ValidationReport r = validateContent();
    std::fputs(r.text().c_str(), r.ok() ? stdout : stderr);
    return r.ok() ? 0 : 1;
}

}  // namespace content
