// The battle maps' navigation meshes: built when a battle scene loads, covering
// every marker, and walkable by agents from the player starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "content/attach.h"
#include "content/maps/map_layout.h"
#include "content/maps/map_navigation.h"
#include "content/maps/map_plot.h"
#include "content/scene_list.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"

using eng::SceneObject;
using eng::Vector3;

namespace {

// Gives each test its own engine with the battle scenes registered, which must be done before a
// test loads a scene by index. The engine is a member, so it outlives TearDown: the map cache is
// cleared while the last loaded scene still exists.
class BattleNavigation : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::App::setDataPath(VS_TEST_ASSETS);
        content::maps::clearMapCache();
        content::registerSceneList(engine.scenes());
    }
    void TearDown() override { content::maps::clearMapCache(); }
    eng::Engine engine;
};

// Distance seen from above. Height is left out, so a caller that cares about the floor level has
// to compare y itself.
float flat(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Lists the world positions of a marker group in child order. A missing group gives an empty list,
// which the count checks in the path test turn into a failure.
std::vector<Vector3> markerPositions(const char* group) {
    std::vector<Vector3> out;
    SceneObject* g = SceneObject::find(std::string("Editor/BornPoint/") + group);
    if (!g) return out;
    for (auto& m : g->children()) out.push_back(m->transform().position());
    return out;
}

TEST_F(BattleNavigation, EveryEnemyMarkerHasAPathFromEveryPlayerMarker) {
    for (int v = 0; v < content::kBattleVariants; ++v) {
        engine.scenes().loadSceneImmediate(content::kFirstBattleScene + v);
        ASSERT_TRUE(eng::NavMesh::available()) << "scene " << v + 2 << " has no navigation mesh";
        auto players = markerPositions("Player");
        auto enemies = markerPositions("Enemy");
        ASSERT_GE(players.size(), 2u);
        ASSERT_GE(enemies.size(), 13u);
        for (const Vector3& p : players)
            for (const Vector3& e : enemies) {
                eng::NavMeshPath path;
                ASSERT_TRUE(eng::NavMesh::calculatePath(p, e, path)) << "map " << v;
                // The return value, the status and the end point are checked separately. The last
                // corner must lie within 0.3 m of the marker seen from above, so a path ending
                // beside its marker fails even when it is reported complete.
                EXPECT_EQ(path.status, eng::NavPathStatus::Complete)
                    << "map " << v << " to " << e.x << "," << e.z;
                EXPECT_LT(flat(path.corners.back(), e), 0.3f) << "map " << v;
            }
    }
}

TEST_F(BattleNavigation, AgentsWalkFromThePlayerStartsToEnemyMarkers) {
    // On each map one agent per player marker walks, all at once, to the enemy
    // marker farthest from it and then to a raised one (decks and towers
    // are reached by ramps), in large steps to keep the test quick.
    for (int v = 0; v < content::kBattleVariants; ++v) {
        engine.scenes().loadSceneImmediate(content::kFirstBattleScene + v);
        auto players = markerPositions("Player");
        auto enemies = markerPositions("Enemy");
        // next is the index of the target being walked to; once it equals targets.size() the
        // walker has finished.
        struct Walker {
            eng::NavMeshAgent* agent;
            std::vector<Vector3> targets;
            size_t next = 0;
        };
        std::vector<Walker> walkers;
        for (size_t i = 0; i < players.size(); ++i) {
            SceneObject* o = SceneObject::create("Walker" + std::to_string(i));
            o->transform().setPosition(players[i]);
            auto* a = o->addComponent<eng::NavMeshAgent>();
            a->speed = 8;
            a->acceleration = 30;
            a->angularSpeed = 720;
            a->radius = content::nav::kAgentRadius;
            // All walkers share the map at once, so avoidance is off to keep them from steering
            // round one another.
            a->avoidance = eng::NavAvoidance::None;
            // Height decides the second target, and distance breaks ties. With markers at heights
            // 0, 3 and 3 m lying 50, 20 and 40 m away, far is the first and high is the third.
            // Where all markers are level, both choices fall on the same one, and the second
            // target is then met on the frame after the first.
            Vector3 far = enemies.front(), high = enemies.front();
            for (const Vector3& e : enemies) {
                if (flat(e, players[i]) > flat(far, players[i])) far = e;
                if (e.y > high.y || (e.y == high.y && flat(e, players[i]) > flat(high, players[i]))) high = e;
            }
            walkers.push_back({a, {far, high}});
        }
        // The agents were only just added, so one frame runs before they are asked about the mesh
        // and given a destination.
        engine.step(0.1f);
        for (auto& w : walkers) {
            ASSERT_TRUE(w.agent->isOnNavMesh()) << "map " << v;
            ASSERT_TRUE(w.agent->setDestination(w.targets[0]));
        }
        // At most 1200 steps of 0.1 s, or 120 s of game time for both walks, which at speed 8
        // allows no more than 960 m. The loop ends early once everyone has arrived, and a walker
        // that is stuck fails below instead of hanging the test.
        for (int frame = 0; frame < 1200; ++frame) {
            engine.step(0.1f);
            bool all = true;
            for (auto& w : walkers) {
                if (w.next >= w.targets.size()) continue;
                Vector3 at = w.agent->gameObject()->transform().position();
                const Vector3& goal = w.targets[w.next];
                // The height is compared too, or a walker standing on the ground beneath a deck
                // would count as having reached the marker on top of it.
                if (flat(at, goal) < 0.5f && std::fabs(at.y - goal.y) < 0.5f) {
                    // The first arrival moves next from 0 to 1 and sends the walker on; the second
                    // moves it to 2, where there is no target left to read.
                    if (++w.next < w.targets.size()) w.agent->setDestination(w.targets[w.next]);
                }
                // Finished walkers skip this line and leave the flag as it is, so it stays true
                // only if nobody is still on the way.
                all = all && w.next >= w.targets.size();
            }
            if (all) break;
        }
        for (size_t i = 0; i < walkers.size(); ++i) {
            const Walker& w = walkers[i];
            Vector3 at = w.agent->gameObject()->transform().position();
            EXPECT_EQ(w.next, w.targets.size())
                << "map " << v << ": the walker from player marker " << i << " stopped at " << at.x << ","
                << at.y << "," << at.z << " on its way to "
                << w.targets[std::min(w.next, w.targets.size() - 1)].x << ","
                << w.targets[std::min(w.next, w.targets.size() - 1)].z;
        }
    }
}

TEST_F(BattleNavigation, PlotsShowTheMesh) {
    // VS_WRITE_MAP_PLOTS=<folder> writes top-down pictures with the mesh's triangles (nav_<n>.png).
    const char* dir = std::getenv("VS_WRITE_MAP_PLOTS");
    if (!dir) GTEST_SKIP() << "VS_WRITE_MAP_PLOTS not set";
    for (int v = 0; v < content::kBattleVariants; ++v) {
        engine.scenes().loadSceneImmediate(content::kFirstBattleScene + v);
        content::maps::PlotOptions o;
        auto tri = eng::NavMesh::calculateTriangulation();
        // Indexed triangles are written out as plain points, three in a row for each triangle.
        // Indices 0,1,2, 2,1,3 turn four vertices into six points.
        for (int i : tri.indices) o.navTriangles.push_back(tri.vertices[i]);
        auto img = content::maps::plotMap(content::maps::mapLayout(v), o);
        EXPECT_TRUE(content::maps::writePlotPng(
            img, (std::filesystem::path(dir) / ("nav_" + std::to_string(v) + ".png")).string()));
    }
}

TEST_F(BattleNavigation, BakedMeshesServeEveryBattleMapOfANewPlayer) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vs_baked_navigation";
    // Leftovers of an interrupted run would spoil the file count and the check that the user
    // folder is absent, so the folder is emptied first.
    std::filesystem::remove_all(dir);
    const std::filesystem::path baked = dir / "baked", user = dir / "user";
    EXPECT_TRUE(content::maps::bakeBattleNavigation(baked).empty());
    size_t files = 0;
    for (const auto& f : std::filesystem::directory_iterator(baked)) files += f.path().extension() == ".bin";
    EXPECT_EQ(files, static_cast<size_t>(content::kBattleVariants));

    eng::NavSystem::setStoreFolder(user);
    eng::NavSystem::setPackagedFolder(baked);
    for (int v = 0; v < content::kBattleVariants; ++v) {
        engine.scenes().loadSceneImmediate(content::kFirstBattleScene + v);
        EXPECT_TRUE(eng::NavMesh::available()) << "map " << v;
    }
    // Storing is finished before the checks, so a mesh still waiting to be written cannot be
    // missed. The user folder must not have appeared: all the maps were served without writing
    // anything to it.
    eng::NavSystem::get().finishStoring();
    EXPECT_EQ(eng::NavSystem::get().storedBuilds(), content::kBattleVariants);
    EXPECT_FALSE(std::filesystem::exists(user));
    // These folders are static settings that would carry over into later tests, so they are reset
    // before the files go. The checks above are all EXPECTs, so a failed one does not skip this
    // cleanup.
    eng::NavSystem::setStoreFolder({});
    eng::NavSystem::setPackagedFolder({});
    std::filesystem::remove_all(dir);
}

}  // namespace
