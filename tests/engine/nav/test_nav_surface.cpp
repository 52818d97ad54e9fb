// Building the navigation mesh from scene sources: at scene load, and again at
// run time off the main thread when the active layout changes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_system.h"
#include "nav_fixtures.h"

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// samplePosition searches up to 0.5 from the point, so a probe slightly off a surface still counts
// as on it. Probes therefore sit at the middle of a floor, such as x = 25 on one from 20 to 30.
bool onMesh(const Vector3& p) {
    return NavMesh::samplePosition(p, 0.5f).hit;
}

// googletest makes a new fixture for each test, so each starts with its own engine and the sources
// of one test do not reach the next.
class NavSurfaceTest : public ::testing::Test {
  protected:
    static NavSystem& nav() { return NavSystem::get(); }

    // Steps frames until `done` holds; `pause` gives a worker thread time between frames.
    template <class F>
    bool stepUntil(F done, int maxFrames = 3000, bool pause = true) {
        // The condition is asked before a frame is stepped, so one that already holds costs no
        // frame, and once more after the last step. It runs every frame, which lets a caller put
        // expectations inside it.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.step(kDt);
            if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // A surface set up before it wakes (as a scene builder does): it builds once when enabled.
    NavMeshSurface* runtimeSurface(const Vector3& size, SceneObject* tracked = nullptr) {
        SceneObject* o = SceneObject::create("builder");
        // The object is inactive while the component is added and its fields are filled in.
        // Activating it last makes the first build use these values and not the defaults.
        o->setActive(false);
        auto* s = o->addComponent<NavMeshSurface>();
        s->size = size;
        s->trackedObject = tracked;
        s->rebuildAtRuntime = true;
        // With no wait between checks, one step is enough to notice a changed floor; the test that
        // activates a floor expects rebuilding() right after a single step.
        s->checkInterval = 0;
        o->setActive(true);
        return s;
    }

    Engine engine;
};

}  // namespace

TEST_F(NavSurfaceTest, SceneLoadBuildsFromEverySourceOfTheScene) {
    engine.scenes().registerScene(2, "map", [] {
        // The surface comes first: it still sees the floors created after it.
        SceneObject::create("navigation")->addComponent<NavMeshSurface>();
        navtest::floorObject("floor", -10, 10, -10, 10);
        navtest::floorObject("roof", 20, 30, -5, 5, 3.0f);
    });
    // A scene without a surface gives the test somewhere to go, so that leaving the map can be
    // seen to take its mesh away.
    engine.scenes().registerScene(3, "empty", [] {});
    engine.scenes().loadSceneImmediate(2);
    EXPECT_TRUE(nav().hasMesh());
    EXPECT_TRUE(onMesh({0, 0, 0}));
    EXPECT_TRUE(onMesh({25, 3, 0}));
    EXPECT_EQ(SceneObject::find("navigation")->getComponent<NavMeshSurface>()->buildCount(), 1);
    engine.scenes().loadSceneImmediate(3);
    EXPECT_FALSE(nav().hasMesh());  // the mesh went with its scene
}

TEST_F(NavSurfaceTest, LoadingAMapAgainReusesItsMeshUnlessItsGeometryChanged) {
    // Returns a scene builder that keeps roofX by value, since the builder runs later, at each
    // load, when the argument is gone.
    auto map = [](float roofX) {
        return [roofX] {
            SceneObject::create("navigation")->addComponent<NavMeshSurface>();
            navtest::floorObject("floor", -10, 10, -10, 10);
            navtest::floorObject("roof", roofX, roofX + 10, -5, 5, 3.0f);
        };
    };
    engine.scenes().registerScene(2, "map", map(20));
    engine.scenes().registerScene(3, "moved roof", map(21));
    engine.scenes().loadSceneImmediate(2);
    // The handle is kept through the next two loads, so the comparisons below are about the
    // identity of the mesh and not about equal contents.
    NavMeshDataPtr first = nav().mesh();
    engine.scenes().loadSceneImmediate(3);
    NavMeshDataPtr moved = nav().mesh();
    EXPECT_NE(moved, first);
    // x = 30.5 tells the two maps apart: it lies over a roof from 21 to 31 but past the end of one
    // from 20 to 30.
    EXPECT_TRUE(onMesh({30.5f, 3, 0}));
    engine.scenes().loadSceneImmediate(2);
    // The first map's mesh comes back even though another map was built in between. Of the three
    // loads this is the one that reuses a mesh, hence the count of 1.
    EXPECT_EQ(nav().mesh(), first);
    EXPECT_EQ(nav().reusedBuilds(), 1);
    EXPECT_TRUE(onMesh({25, 3, 0}));
    EXPECT_FALSE(onMesh({30.5f, 3, 0}));
}

TEST_F(NavSurfaceTest, OnlyActiveEnabledSourcesInTheBoxAreUsed) {
    navtest::floorObject("on", -10, 10, -10, 10);
    // Each floor that must be left out stands at its own place along x, so the probes at 25, 45
    // and 65 show which rule failed.
    navtest::floorObject("inactive", 20, 30, -5, 5)->setActive(false);
    navtest::floorObject("disabled", 40, 50, -5, 5)->getComponent<NavMeshSource>()->setEnabled(false);
    SceneObject* tmpl = SceneObject::createTemplate("prefab");
    tmpl->addComponent<NavMeshSource>(navtest::boxMesh({10, 0.2f, 10}));
    SceneObject* parent = SceneObject::create("hiddenParent");
    navtest::floorObject("child", 60, 70, -5, 5, 0, parent);
    parent->setActive(false);

    nav().build();
    EXPECT_TRUE(onMesh({0, 0, 0}));
    for (float x : {25.0f, 45.0f, 65.0f}) {
        EXPECT_FALSE(onMesh({x, 0, 0})) << x;
    }

    Bounds box{{0, 0, 0}, {5, 5, 5}};
    // Twelve triangles are one box, six faces of two. The floor extends beyond the query box and
    // is still counted whole, and the template's box adds nothing.
    EXPECT_EQ(nav().collectSources(&box).triangleCount(), 12u);
    Bounds empty{{100, 0, 0}, {5, 5, 5}};
    EXPECT_TRUE(nav().collectSources(&empty).empty());
}

TEST_F(NavSurfaceTest, ActivatedFloorJoinsAfterAnOffThreadRebuildAndAgentsCarryOn) {
    navtest::floorObject("floorA", -10, 10, -10, 10);
    // The second floor begins at x = 10, where the first ends, so once both are in the mesh the
    // agent has a way across.
    SceneObject* floorB = navtest::floorObject("floorB", 10, 30, -3, 3);
    floorB->setActive(false);
    NavMeshSurface* surface = runtimeSurface({100, 20, 100});
    ASSERT_TRUE(onMesh({0, 0, 0}));
    ASSERT_FALSE(onMesh({25, 0, 0}));

    SceneObject* walker = SceneObject::create("walker");
    walker->transform().setPosition({-8, 0, -8});
    auto* agent = walker->addComponent<NavMeshAgent>();
    agent->setDestination({-8, 0, 8});
    // Half a second of walking puts the agent in the middle of its path when the mesh is replaced.
    engine.run(30, kDt);

    floorB->setActive(true);
    const uint64_t before = nav().meshVersion();
    engine.step(kDt);  // the change is seen, a build starts
    EXPECT_TRUE(surface->rebuilding());
    // Until it is swapped in at a frame start, the old mesh stays in use.
    ASSERT_TRUE(stepUntil([&] {
        // While the version is unchanged the old mesh must still answer, so the new floor may not
        // show up early.
        if (nav().meshVersion() == before) {
            EXPECT_FALSE(onMesh({25, 0, 0}));
        }
        return nav().meshVersion() != before;
    }));
    EXPECT_TRUE(onMesh({25, 0, 0}));
    EXPECT_EQ(surface->buildCount(), 2);
    EXPECT_TRUE(agent->isOnNavMesh());
    // Up to 20 simulated seconds, without pauses because no worker is being waited for. A path
    // still pending does not count as arrival, whatever distance is reported.
    EXPECT_TRUE(stepUntil([&] { return !agent->pathPending() && agent->remainingDistance() == 0.0f; },
                          60 * 20, false));
    EXPECT_LT(Vector3::distance(walker->transform().position(), {-8, 0, 8}), 0.15f);

    // The agent can now walk onto the new floor; hiding it again takes it away.
    EXPECT_TRUE(agent->setDestination({25, 0, 0}));
    floorB->setActive(false);
    // Build 1 came from enabling the surface, 2 from showing the floor and 3 from hiding it.
    ASSERT_TRUE(stepUntil([&] { return surface->buildCount() == 3; }));
    EXPECT_FALSE(onMesh({25, 0, 0}));
    EXPECT_TRUE(agent->isOnNavMesh());
    engine.step(kDt);
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Invalid);  // the destination is gone
}

TEST_F(NavSurfaceTest, BoxFollowsTheTrackedObject) {
    navtest::floorObject("near", -10, 10, -10, 10);
    navtest::floorObject("far", 30, 50, -10, 10);
    SceneObject* player = SceneObject::create("player");
    // Even 24 to either side of x = 0 stops short of the far floor at 30, and 24 before x = 40 is
    // 16, past the near floor's end at 10. One box cannot take in both.
    NavMeshSurface* surface = runtimeSurface({24, 10, 24}, player);
    surface->rebuildDistance = 5;
    EXPECT_EQ(surface->buildCount(), 1);
    EXPECT_TRUE(onMesh({0, 0, 0}));
    EXPECT_FALSE(onMesh({40, 0, 0}));

    player->transform().setPosition({3, 0, 0});  // within the rebuild distance: no build
    engine.run(5, kDt);
    EXPECT_FALSE(surface->rebuilding());
    EXPECT_EQ(surface->buildCount(), 1);

    player->transform().setPosition({40, 0, 0});
    ASSERT_TRUE(stepUntil([&] { return surface->buildCount() == 2; }));
    EXPECT_TRUE(onMesh({40, 0, 0}));
    EXPECT_FALSE(onMesh({0, 0, 0}));
    EXPECT_NEAR(surface->buildBox().center.x, 40, 1e-3f);
}

TEST_F(NavSurfaceTest, DisablingTheSurfaceDropsItsMeshAndItsBuilds) {
    navtest::floorObject("floor", -10, 10, -10, 10);
    NavMeshSurface* surface = runtimeSurface({40, 20, 40});
    ASSERT_TRUE(nav().hasMesh());
    // The request counts as a rebuild at once, without a step, so the surface is disabled while a
    // build is under way.
    surface->requestRebuild();
    EXPECT_TRUE(surface->rebuilding());
    surface->setEnabled(false);
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_FALSE(nav().buildPending());
    // Finishing builds and then stepping a frame gives the cancelled build both chances to be
    // installed.
    nav().finishBuilds();
    engine.step(kDt);
    EXPECT_FALSE(nav().hasMesh());  // the cancelled build never lands
}

TEST_F(NavSurfaceTest, DirectAsyncBuildInstallsOnFinish) {
    navtest::floorObject("floor", -10, 10, -10, 10);
    bool installed = false;
    // The callback writes to a local by reference, so the build has to be finished before the test
    // returns. Until finishBuilds runs, no mesh is installed, even if the worker is already done.
    uint64_t id = nav().buildAsync({}, nullptr, nullptr,
                                   [&](const NavMeshDataPtr& m) { installed = m && !m->empty(); });
    EXPECT_TRUE(nav().buildPending(id));
    EXPECT_FALSE(nav().hasMesh());
    nav().finishBuilds();
    EXPECT_TRUE(installed);
    EXPECT_TRUE(onMesh({0, 0, 0}));
    EXPECT_FALSE(nav().buildPending());
}
