/*
 * Runs the whole content check and turns the result into printed text and an exit code. The
 * command first makes sure that an engine, the scene list, the templates and the sounds exist,
 * then validateContent reads the enemy limit from the level table, checks clips, templates and
 * sounds, and finally loads the scenes in turn. The enemy limit travels from the level table into
 * the marker counts of each battle scene. All steps append to one ValidationReport, where notes
 * are only information and a single error makes the check fail. The scene step changes which scene
 * is loaded in the running engine.
 */
#include "content/validate/content_validator.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/json_record.h"
#include <sstream>

#include "content/anim/clip_tables.h"
#include "content/attach.h"
#include "content/audio/sound_synth.h"
#include "content/maps/map_layout.h"
#include "content/maps/walk_grid.h"
#include "content/scene_list.h"
#include "content/setup/game_setup.h"
#include "content/templates/resource_paths.h"
#include "content/templates/templates.h"
#include "content/validate/component_checks.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh.h"
#include "kit/kit_layers.h"

namespace content {

using eng::SceneObject;
using eng::Vector3;

// The verdict comes last, after notes and errors. A report with two errors ends in "content: 2
// error(s)".
std::string ValidationReport::text() const {
    std::ostringstream os;
    for (const auto& n : notes) os << "note: " << n << "\n";
    for (const auto& e : errors) os << "error: " << e << "\n";
    os << (ok() ? "content: OK" : "content: " + std::to_string(errors.size()) + " error(s)") << "\n";
    return os.str();
}

// A missing file is only a note, but a file that does not parse or has no "TemplateLevel" array is
// an error; both return the fallback. An empty array is accepted and gives 0.
int largestEnemiesAlive(const std::string& folder, int fallback, ValidationReport& r) {
    std::string path = folder + "/Data.json";
    auto text = eng::files::readText(path);
    if (!text) {
        r.notes.push_back("no " + path + ": assuming at most " + std::to_string(fallback) + " enemies alive");
        return fallback;
    }
    nlohmann::json j;
    std::string why;
    if (!eng::json::parse(*text, j, why) || !j.is_object() || !j.contains("TemplateLevel") || !j["TemplateLevel"].is_array()) {
        r.errors.push_back(path + " has no \"TemplateLevel\" list");
        return fallback;
    }
    int most = 0;
    // Rows without an integer "enemyNumLive" are skipped, and a number written as 12.0 does not
    // count as an integer. Rows of 8, 12 and 10 give 12.
    for (const auto& row : j["TemplateLevel"])
        if (row.is_object() && row.contains("enemyNumLive") && row["enemyNumLive"].is_number_integer())
            most = std::max(most, row["enemyNumLive"].get<int>());
    r.notes.push_back("level table: at most " + std::to_string(most) + " enemies alive at once");
    return most;
}

bool GridReachability::onGround(const Vector3& p) const { return grid_.locate(p).has_value(); }

// False when either point lies off the grid; the cells are compared only when both were located.
bool GridReachability::reachable(const Vector3& from, const Vector3& to) const {
    auto a = grid_.locate(from), b = grid_.locate(to);
    return a && b && grid_.connected(*a, *b);
}

namespace {
// A marker may sit up to this far (horizontally) from the mesh's edge: the mesh
// keeps an agent's radius off walls, and markers stand where a body fits.
constexpr float kOnMeshTolerance = 0.25f;
// Vertical slack between a marker and the mesh, also given to samplePosition as its search limit.
constexpr float kOnMeshHeight = 0.6f;

// Distance on the ground plane; height is left out and tested separately where it matters.
float flatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

bool NavReachability::available() { return eng::NavMesh::available(); }

// The sampled point must pass both limits, because the search limit alone is looser than the
// horizontal one. A mesh point 0.2 m to the side and 0.5 m lower passes; one 0.3 m to the side
// fails.
bool NavReachability::onGround(const Vector3& p) const {
    eng::NavMeshHit hit = eng::NavMesh::samplePosition(p, kOnMeshHeight);
    return hit && flatDistance(hit.position, p) <= kOnMeshTolerance && std::fabs(hit.position.y - p.y) <= kOnMeshHeight;
}

// A partial path is refused. The last corner may be up to 0.30 m from the target, slightly more
// than onGround allows, so a marker accepted just beside the mesh edge is not refused again
// because its path stops at the edge.
bool NavReachability::reachable(const Vector3& from, const Vector3& to) const {
    eng::NavMeshPath path;
    if (!eng::NavMesh::calculatePath(from, to, path) || path.status != eng::NavPathStatus::Complete) return false;
    return !path.corners.empty() && flatDistance(path.corners.back(), to) <= kOnMeshTolerance + 0.05f;
}

// A missing group ends the check at once, since the later steps use all four groups. Other
// problems are collected and the check goes on.
void checkMarkerTree(const std::string& where, const SceneObject* editor, int alive, const Reachability* reach,
                     ValidationReport& r) {
    auto err = [&](const std::string& what) { r.errors.push_back(where + ": " + what); };
    const SceneObject* born = editor ? editor->findChild("BornPoint") : nullptr;
    if (!born) return err("no \"Editor\"/\"BornPoint\"");
    const SceneObject* group[4];
    const char* names[4] = {"Player", "Enemy", "Can", "Crate"};
    for (int i = 0; i < 4; ++i) {
        group[i] = born->findChild(names[i]);
        // The parent test insists on a direct child of "BornPoint", so a deeper object cannot
        // stand in for the group.
        if (!group[i] || group[i]->parent() != born) return err(std::string("no \"BornPoint\"/\"") + names[i] + "\"");
    }
    auto count = [](const SceneObject* o) { return static_cast<int>(o->children().size()); };
    if (count(group[0]) < 2) err("fewer than 2 player markers");
    // Three markers more than the largest number of living enemies are required: a limit of 10
    // needs 13.
    if (count(group[1]) < alive + 3)
        err(std::to_string(count(group[1])) + " enemy markers, " + std::to_string(alive + 3) + " needed");
    if (count(group[2]) < 3) err("fewer than 3 can markers");
    if (count(group[3]) < 3) err("fewer than 3 crate markers");
    // Holds only the player markers that stand on walkable ground, so one misplaced start gives
    // its own error and does not make every other marker look unreachable. It must be filled
    // before walkable runs. Without a Reachability it stays empty and only counts and children are
    // checked.
    std::vector<Vector3> starts;
    for (auto& pm : group[0]->children()) {
        if (!reach) break;
        Vector3 p = pm->transform().position();
        if (!reach->onGround(p))
            err("player marker " + pm->name() + " is not on walkable ground");
        else
            starts.push_back(p);
    }
    // Reports at most one error per point: it stops at the first start that cannot reach it,
    // however many others fail too.
    auto walkable = [&](const Vector3& p, const std::string& what) {
        if (!reach) return;
        if (!reach->onGround(p)) return err(what + " is not on walkable ground");
        for (const Vector3& st : starts)
            if (!reach->reachable(st, p)) return err(what + " cannot be reached from every player marker");
    };
    // Both children must hang directly under the marker. The marker is skipped otherwise, because
    // the lines below dereference them.
    for (auto& em : group[1]->children()) {
        const SceneObject* spawn = em->findChild("Enemy");
        const SceneObject* patrols = em->findChild("patrols");
        if (!spawn || spawn->parent() != em.get() || !patrols || patrols->parent() != em.get()) {
            err("enemy marker " + em->name() + " lacks its \"Enemy\" or \"patrols\" child");
            continue;
        }
        if (patrols->children().size() < 2) err("enemy marker " + em->name() + " has fewer than 2 waypoints");
        walkable(spawn->transform().position(), "enemy marker " + em->name());
        for (auto& wp : patrols->children())
            walkable(wp->transform().position(), "waypoint " + em->name() + "/" + wp->name());
    }
    // Indices 2 and 3 are the "Can" and "Crate" entries of names and group, so the order of those
    // arrays matters here.
    for (int g : {2, 3})
        for (auto& m : group[g]->children()) walkable(m->transform().position(), std::string(names[g]) + " marker " + m->name());
}

namespace {

// Works on the authored controller tables alone, without templates or scenes. checkEnemyComponents
// later looks for the same events on the built clips.
void checkClips(ValidationReport& r) {
    for (const ExpectedClipEvent& e : expectedClipEvents()) {
        const auto& ctl = anim::controllerFor(static_cast<anim::Kind>(e.kind));
        const anim::ClipDef* clip = ctl.clip(e.clip);
        if (!clip) {
            r.errors.push_back(ctl.name + ": no clip \"" + e.clip + "\"");
            continue;
        }
        // Event times are stored in seconds, so the fraction is scaled by the clip length first:
        // 0.3 of a 2 s clip is 0.6 s. The small tolerance absorbs float rounding in that product.
        bool found = false;
        for (const auto& ev : clip->events)
            if (ev.function == e.function && std::fabs(ev.time - e.fraction * clip->length) < 1e-4f) found = true;
        if (!found)
            r.errors.push_back(ctl.name + ": clip \"" + e.clip + "\" lacks \"" + e.function + "\" at " +
                               std::to_string(e.fraction) + " of its length");
    }
    // Relies on the kinds running from 0 without gaps and on Boss being the last; a kind added
    // after it would not be visited.
    for (int k = 0; k <= static_cast<int>(anim::Kind::Boss); ++k) {
        const auto& ctl = anim::controllerFor(static_cast<anim::Kind>(k));
        for (const auto& st : ctl.states)
            if (!ctl.clip(st.clip)) r.errors.push_back(ctl.name + ": state without clip \"" + st.clip + "\"");
    }
}

// Enemy templates get the detailed check, with a missing one skipped after its error because the
// rest needs its root. Pools, pickups and props are mainly tested for loading.
void checkTemplates(ValidationReport& r) {
    for (const auto& t : enemyTemplates()) {
        SceneObject* root = eng::Resources::loadTemplate(t.path);
        if (!root) {
            r.errors.push_back(std::string("no template at ") + t.path);
            continue;
        }
        for (const auto& c : t.requiredChildren)
            if (!root->findChild(c)) r.errors.push_back(std::string(t.path) + ": no part \"" + c + "\"");
        if (root->layer() != kit::layers::NPCs) r.errors.push_back(std::string(t.path) + ": not on the NPC layer");
        checkEnemyComponents(t, root, r);
    }
    checkPieceComponents(r);
    for (const auto& p : paths::kPools)
        if (!eng::Resources::loadTemplate(p.path))
            r.errors.push_back("pool \"" + std::string(p.pool) + "\": no template at " + p.path);
    for (const char* p : {paths::kCan, paths::kCrate, paths::kCoinRot, paths::kDropItemM})
        if (!eng::Resources::loadTemplate(p)) r.errors.push_back(std::string("no template at ") + p);
    for (const char* p : paths::kDropItems)
        if (!eng::Resources::loadTemplate(p)) r.errors.push_back(std::string("no template at ") + p);
    // A null template was already reported by the loop over single templates above, so only the
    // child is tested here.
    if (SceneObject* dm = eng::Resources::loadTemplate(paths::kDropItemM); dm && !dm->findChild("root"))
        r.errors.push_back(std::string(paths::kDropItemM) + ": no child \"root\"");
}

void checkScenes(int alive, ValidationReport& r) {
    eng::SceneManager& scenes = eng::Engine::get().scenes();
    // Build indices run from 0 up to and including kClimbScene.
    for (int i = 0; i <= kClimbScene; ++i)
        if (!scenes.hasScene(i)) r.errors.push_back("no scene at build index " + std::to_string(i));
    for (int v = 0; v < kBattleVariants; ++v) {
        int index = kFirstBattleScene + v;
        std::string where = "scene " + std::to_string(index);
        // The clear has to come before mapLayout, so the layout is fetched anew. The reference is
        // used until the end of this pass, so clearing again further down could leave it dangling.
        maps::clearMapCache();
        const maps::MapLayout& layout = maps::mapLayout(v);
        if (layout.id == "fallback") r.errors.push_back(where + ": map file missing or broken, fallback arena used");
        scenes.loadSceneImmediate(index);
        for (const char* name : {"UI Canvas", "FPS Player", "FPS Player/Weapon Camera", "battleM", "BornPoint",
                                 "EnemyControl", "BattleMainClimb"})
            if (!SceneObject::find(name)) r.errors.push_back(where + ": no \"" + name + "\"");
        if (!SceneObject::findWithTag("MainCamera")) r.errors.push_back(where + ": no camera tagged \"MainCamera\"");
        // The longer side decides, and both limits are allowed: 60 and 120 pass. An arena of 50 by
        // 80 counts as 80.
        float span = std::max(layout.sizeX, layout.sizeZ);
        if (span < 60 || span > 120) r.errors.push_back(where + ": arena is " + std::to_string(span) + " m across");
        checkSceneComponents(where, r);
        // Asked only after the scene has been loaded, because the queries go to the navigation
        // mesh in use at that moment.
        NavReachability nav;
        if (!NavReachability::available())
            r.errors.push_back(where + ": no navigation mesh after loading");
        else
            checkMarkerTree(where + " (" + layout.title + ")", SceneObject::find("Editor"), alive, &nav, r);
    }
    // The first scene is loaded too, but is not required to have a main camera.
    for (int index : {kFirstScene, kHomeScene, kClimbScene}) {
        scenes.loadSceneImmediate(index);
        if (index != kFirstScene && !SceneObject::findWithTag("MainCamera"))
            r.errors.push_back("scene " + std::to_string(index) + ": no camera tagged \"MainCamera\"");
    }
}

}  // namespace

// The enemy limit is read first because the scene check needs it; 10 is used when the level table
// gives none.
ValidationReport validateContent() {
    ValidationReport r;
    int alive = largestEnemiesAlive(eng::App::dataPath().string(), 10, r);
    checkClips(r);
    checkTemplates(r);
    checkSoundResources(r);
    checkScenes(alive, r);
    r.notes.push_back("reachability: navigation paths from every player marker");
    return r;
}

// An engine is created only if none is running, and it is then owned until this function returns,
// so it outlives the whole check.
int validateContentCommand() {
    std::unique_ptr<eng::Engine> own;
    if (!eng::Engine::current()) own = std::make_unique<eng::Engine>();
    eng::Engine& engine = eng::Engine::get();
    // The first battle scene serves as the sign that the game is already installed, so a prepared
    // engine is not set up twice.
    if (!engine.scenes().hasScene(kFirstBattleScene)) installGame(engine);
    registerTemplates();
    audio::registerSounds();
    ValidationReport r = validateContent();
    // A passing report goes to stdout and a failing one to stderr, so the stream agrees with the
    // exit code.
    std::fputs(r.text().c_str(), r.ok() ? stdout : stderr);
    std::fflush(r.ok() ? stdout : stderr);
    return r.ok() ? 0 : 1;
}

}  // namespace content
