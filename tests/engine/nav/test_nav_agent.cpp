// Agents on a small map: paths, arrival, stop and resume, avoidance, placement.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "nav_fixtures.h"

using namespace eng;

namespace {

// One frame at 60 Hz, so a limit written as 60 * 30 frames means 30 simulated seconds.
constexpr float kDt = 1.0f / 60.0f;

// Height is left out, so the small vertical error of a voxel-built surface does not count against
// a position.
float horizontal(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// 20 x 20 m floor, a 12 m wall across its middle (x in [-6, 6], z in [-0.5, 0.5]),
// an island 4 m east, and a ramp up to a platform 1.5 m high in the south-west.
class NavAgentTest : public ::testing::Test {
  protected:
    // All the geometry has to exist as scene objects before build() is called. The failed
    // assertion at the end would keep the test body from running at all, so tests can take a mesh
    // for granted.
    void SetUp() override {
        navtest::floorObject("floor", -10, 10, -10, 10);
        navtest::boxObject("wall", {0, 1, 0}, {12, 2, 1}, NavArea::NotWalkable);
        navtest::floorObject("island", 14, 20, -3, 3);
        // Ramp from (-10, 0, -14) up to (-10, 1.5, -18) continuing a platform to z = -24.
        auto ramp = std::make_shared<Mesh>();
        // The low edge at z = -10 meets the floor's border and the high edge at z = -14, 1.5 up,
        // meets the platform's. A rise of 1.5 over 4 m is a slope of about 21 degrees.
        ramp->positions = {{-10, 0, -10}, {-4, 0, -10}, {-4, 1.5f, -14}, {-10, 1.5f, -14}};
        ramp->indices = {0, 1, 2, 0, 2, 3};
        SceneObject::create("ramp")->addComponent<NavMeshSource>(ramp);
        navtest::floorObject("platform", -10, -4, -20, -14, 1.5f);
        nav().build();
        ASSERT_TRUE(nav().hasMesh());
    }

    static NavSystem& nav() { return NavSystem::get(); }

    // The position is set before the component is added, so the agent starts from `at` and not
    // from the object's default place. Tests read isOnNavMesh() right after this, with no step
    // between.
    NavMeshAgent* spawn(const Vector3& at, const std::string& name = "agent") {
        SceneObject* o = SceneObject::create(name);
        o->transform().setPosition(at);
        return o->addComponent<NavMeshAgent>();
    }

    // Steps until `done` holds (true) or `maxFrames` ran out (false).
    template <class F>
    bool runUntil(F done, int maxFrames) {
        // The condition is asked before each step and once more after the last, so it sees the
        // starting state and a goal reached on the final frame still counts. Several tests pass
        // conditions that also measure something on every call.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.step(kDt);
        }
        return done();
    }

    // Each test has its own fixture object and so its own Engine, constructed before SetUp runs.
    Engine engine;
};

}  // namespace

TEST_F(NavAgentTest, PendingUntilTheNextUpdateThenArrivesWithinStoppingDistance) {
    const Vector3 goal{0, 0, 5};
    for (float stopping : {0.0f, 1.5f, 3.0f}) {
        NavMeshAgent* a = spawn({0, 0, -5});
        a->stoppingDistance = stopping;
        ASSERT_TRUE(a->isOnNavMesh());
        ASSERT_TRUE(a->setDestination(goal));
        // Setting a destination only queues the search. Until the next step the remaining distance
        // reads infinity, so code polling for "close enough" cannot take a waiting agent for one
        // that has arrived.
        EXPECT_TRUE(a->pathPending());
        EXPECT_EQ(a->remainingDistance(), std::numeric_limits<float>::infinity());
        EXPECT_FALSE(a->hasPath());
        engine.step(kDt);
        EXPECT_FALSE(a->pathPending());
        EXPECT_TRUE(a->hasPath());
        EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
        // The straight line is 10 m. Even hugging the wall's corners the way round takes 7.5 + 1 +
        // 7.5 = 16 m, so anything above 15 rules out a path through it.
        EXPECT_GT(a->remainingDistance(), 15.0f);  // around the wall

        // Distance alone would be met while the agent is still braking; asking for near-zero
        // velocity too makes the position read below its resting place.
        ASSERT_TRUE(runUntil(
            [&] { return a->remainingDistance() <= stopping && a->velocity().magnitude() < 0.01f; }, 60 * 30))
            << "stopping distance " << stopping;
        const Vector3 at = a->transform().position();
        if (stopping == 0.0f) {
            EXPECT_EQ(a->remainingDistance(), 0.0f);  // reads exactly 0 on arrival
            EXPECT_LT(horizontal(at, goal), 0.1f);
        } else {
            EXPECT_LT(a->remainingDistance(), stopping);
            // The last leg from the wall's end to the goal is straight, so horizontal distance can
            // stand in for path distance here. With a stopping distance of 3 the agent must rest
            // more than 2.4 m away.
            EXPECT_GT(horizontal(at, goal), stopping - 0.6f) << "ran past its stopping point";
        }
        // And it stays there.
        engine.run(30, kDt);
        EXPECT_LT(horizontal(a->transform().position(), at), 0.02f);
        // Removed at once so that the next round's agent, with its own stopping distance, does not
        // have to avoid this one.
        a->gameObject()->destroyImmediate();
    }
}

TEST_F(NavAgentTest, WalksAroundTheWallOnTheSurfaceAndFacesItsWay) {
    NavMeshAgent* a = spawn({0, 0, -5});
    a->setDestination({0, 0, 5});
    engine.step(kDt);
    // Start and goal both lie at x = 0, so either end of the wall is an equally short way; fabs
    // accepts both.
    EXPECT_GT(std::fabs(a->steeringTarget().x), 6.0f);  // first corner: an end of the wall
    std::vector<Vector3> corners = a->pathCorners();
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(horizontal(corners.front(), a->transform().position()), 0.1f);
    EXPECT_LT(horizontal(corners.back(), {0, 0, 5}), 0.05f);
    EXPECT_LT(horizontal(a->nextPosition(), a->transform().position()), 1e-4f);
    float maxStep = 0;
    float worstFacing = 1;
    Vector3 last = a->transform().position();
    bool done = runUntil(
        [&] {
            Vector3 p = a->transform().position();
            // The forbidden rectangle is the wall's 6 x 0.5 half size plus a margin of 0.2 and
            // 0.4. An agent is only wrong when it is within both limits, as passing the ends or
            // walking alongside is fine.
            EXPECT_FALSE(std::fabs(p.x) < 6.2f && std::fabs(p.z) < 0.9f)
                << "inside the wall at " << p.x << "," << p.z;
            EXPECT_NEAR(p.y, 0.0f, 0.15f);
            maxStep = std::max(maxStep, horizontal(p, last));
            last = p;
            Vector3 v = a->velocity();
            if (v.magnitude() > 3.0f) {  // cruising on a straight stretch: looks where it goes
                Vector3 f = a->transform().forward();
                // The dot product of the forward vector and the direction of travel is the cosine
                // of the angle between them. The lowest value is kept, and the 0.7 limit below
                // allows about 45 degrees.
                worstFacing = std::min(worstFacing, (f.x * v.x + f.z * v.z) / v.magnitude());
            }
            return a->remainingDistance() == 0.0f && !a->pathPending();
        },
        60 * 30);
    EXPECT_TRUE(done);
    // The longest step of a single frame, turned back into metres per second, must not exceed the
    // agent's speed, which also catches jumps in position.
    EXPECT_LE(maxStep / kDt, a->speed + 0.05f);
    EXPECT_GT(worstFacing, 0.7f);
}

TEST_F(NavAgentTest, RampCarriesTheAgentUp) {
    NavMeshAgent* a = spawn({-7, 0, -8});
    a->setDestination({-7, 1.5f, -18});
    bool sawMidRamp = false;
    ASSERT_TRUE(runUntil(
        [&] {
            Vector3 p = a->transform().position();
            // z = -12 is halfway up the ramp, where the height is 0.75. The window is 0.4 m long,
            // so only an agent faster than 24 m/s could leap over it in one frame.
            if (std::fabs(p.z + 12) < 0.2f) {
                sawMidRamp = true;
                EXPECT_NEAR(p.y, 0.75f, 0.25f);  // voxels read a little high on slopes
            }
            return a->remainingDistance() == 0.0f && !a->pathPending();
        },
        60 * 20));
    // Without this flag the height check could be passed by never being reached.
    EXPECT_TRUE(sawMidRamp);
    EXPECT_NEAR(a->transform().position().y, 1.5f, 0.15f);
}

TEST_F(NavAgentTest, StopKeepsThePathAndResumeFinishesIt) {
    NavMeshAgent* a = spawn({-8, 0, -8});
    a->setDestination({-8, 0, 8});
    // One second of walking brings the agent up to speed, so that stop() has something to brake.
    engine.run(60, kDt);
    ASSERT_GT(a->velocity().magnitude(), 1.0f);
    a->stop();
    EXPECT_TRUE(a->isStopped);
    ASSERT_TRUE(runUntil([&] { return a->velocity().magnitude() < 0.01f; }, 60));
    const Vector3 held = a->transform().position();
    const float left = a->remainingDistance();
    engine.run(30, kDt);
    EXPECT_LT(horizontal(a->transform().position(), held), 0.01f);
    EXPECT_TRUE(a->hasPath());
    EXPECT_NEAR(a->remainingDistance(), left, 0.05f);
    // No new destination is set: the path kept through the stop has to carry the agent to the end.
    a->resume();
    engine.run(10, kDt);
    EXPECT_GT(a->velocity().magnitude(), 0.5f);
    EXPECT_TRUE(runUntil([&] { return a->remainingDistance() == 0.0f; }, 60 * 10));
    EXPECT_LT(horizontal(a->transform().position(), {-8, 0, 8}), 0.1f);
}

TEST_F(NavAgentTest, UnreachableIslandGivesPartialPathEndingAtTheShore) {
    NavMeshAgent* a = spawn({5, 0, -5});
    // The point is accepted because it lies on the mesh. That the island is not connected to the
    // floor shows only when the search runs, as a Partial status.
    ASSERT_TRUE(a->setDestination({17, 0, 0}));
    engine.step(kDt);
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
    EXPECT_TRUE(a->hasPath());
    EXPECT_LT(a->pathEndPosition().x, 10.0f);
    ASSERT_TRUE(runUntil([&] { return a->remainingDistance() == 0.0f; }, 60 * 10));
    // The floor ends at x = 10 but its walkable part stops short of that, so the agent should come
    // to rest between 8.5 and 10.
    EXPECT_GT(a->transform().position().x, 8.5f);
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
}

// The destination's place on the mesh is found when it is set; a mesh built
// again before the next frame (a block over that place) must be asked anew.
TEST_F(NavAgentTest, ADestinationSetBeforeTheMeshChangesIsPlacedOnTheNewMesh) {
    NavMeshAgent* a = spawn({-8, 0, -8});
    const Vector3 goal{8, 0, 8};
    ASSERT_TRUE(a->setDestination(goal));
    // The block is centred on the goal and the rebuild happens while the request is still queued,
    // so the place found by setDestination() is no longer on the mesh.
    navtest::boxObject("block", {8, 1, 8}, {0.8f, 2, 0.8f}, NavArea::NotWalkable);
    nav().build();
    ASSERT_TRUE(runUntil([&] { return !a->pathPending(); }, 10));
    ASSERT_TRUE(a->hasPath());
    // The block reaches 0.4 m from its centre, and the mesh keeps a further distance from
    // obstacles, so the nearest walkable point is more than 0.5 m from the goal.
    EXPECT_GT(horizontal(a->pathEndPosition(), goal), 0.5f);  // the block's edge, not its middle
    EXPECT_LT(horizontal(a->pathEndPosition(), goal), 1.5f);
}

TEST_F(NavAgentTest, RefusedDestinationsChangeNothing) {
    std::vector<std::string> warnings;
    // The listener holds a reference to the local vector, so it must be removed before the test
    // returns.
    int id = log::addListener([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Warning) warnings.push_back(m);
    });
    NavMeshAgent* a = spawn({-8, 0, -8});
    a->setDestination({-8, 0, 8});
    engine.step(kDt);
    const Vector3 end = a->pathEndPosition();
    // A refused destination returns false and leaves the earlier path in place: nothing becomes
    // pending and the path's end stays where it was.
    EXPECT_FALSE(a->setDestination({0, 30, 0}));  // far above the mesh
    EXPECT_FALSE(a->setDestination({std::numeric_limits<float>::quiet_NaN(), 0, 0}));
    EXPECT_FALSE(a->pathPending());
    EXPECT_EQ(a->pathEndPosition().z, end.z);

    a->setEnabled(false);
    EXPECT_FALSE(a->setDestination({-8, 0, 0}));
    EXPECT_FALSE(a->isOnNavMesh());

    // The floor ends at 10 and the island at x = 20, so an agent at (50, 50) has no mesh near it.
    NavMeshAgent* lost = spawn({50, 0, 50}, "lost");
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_FALSE(lost->setDestination({0, 0, -5}));
    engine.step(kDt);
    engine.step(kDt);
    EXPECT_EQ(lost->remainingDistance(), 0.0f);
    log::removeListener(id);
    int offMesh = 0;
    // Each match adds 1. Spawning, a refused destination and two steps together may produce this
    // warning just once.
    for (auto& w : warnings) offMesh += w.find("'lost' is not close enough") != std::string::npos;
    EXPECT_EQ(offMesh, 1);  // once, not every frame
}

TEST_F(NavAgentTest, AgentsAvoidEachOther) {
    // Both walk the same line, z = -7, in opposite directions, so they are bound to meet unless
    // one gives way.
    NavMeshAgent* a = spawn({-8, 0, -7}, "a");
    NavMeshAgent* b = spawn({8, 0, -7}, "b");
    a->setDestination({8, 0, -7});
    b->setDestination({-8, 0, -7});
    float closest = 100;
    bool done = runUntil(
        [&] {
            closest = std::min(closest, horizontal(a->transform().position(), b->transform().position()));
            // Both distances read infinity while their searches are queued, so the first call
            // cannot end the run early.
            return a->remainingDistance() == 0.0f && b->remainingDistance() == 0.0f;
        },
        60 * 20);
    EXPECT_TRUE(done);
    // Without avoidance they meet head-on (0.8 m apart) and push against each other.
    EXPECT_GT(closest, 1.0f);
}

TEST_F(NavAgentTest, ComponentEnableStateDecidesMembership) {
    NavMeshAgent* a = spawn({-8, 0, -8});
    EXPECT_EQ(nav().agentCount(), 1u);
    a->setDestination({-8, 0, 8});
    engine.run(20, kDt);
    // Deactivation takes the agent out of the system at once, with no step needed, and activation
    // below puts it back just as directly. The path does not return, so the destination has to be
    // set again.
    a->gameObject()->setActive(false);
    EXPECT_EQ(nav().agentCount(), 0u);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());  // the path goes with the agent
    const Vector3 held = a->transform().position();
    engine.run(20, kDt);
    EXPECT_EQ(a->transform().position().z, held.z);
    a->gameObject()->setActive(true);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->setDestination({-8, 0, 8}));
    // Unlike destroyImmediate(), this is followed by a step before the count is read.
    a->gameObject()->destroy();
    engine.step(kDt);
    EXPECT_EQ(nav().agentCount(), 0u);
}

TEST_F(NavAgentTest, WarpResetPathAndOutsideMoves) {
    NavMeshAgent* a = spawn({-8, 0, -8});
    a->setDestination({-8, 0, 8});
    engine.run(30, kDt);
    // A warp drops the path and lands on the surface, so the 0.5 m of height given here ends near
    // 0. A warp to a point without mesh returns false and leaves the agent where it stood.
    ASSERT_TRUE(a->warp({8, 0.5f, 8}));
    EXPECT_FALSE(a->hasPath());
    EXPECT_LT(horizontal(a->transform().position(), {8, 0, 8}), 0.05f);
    EXPECT_NEAR(a->transform().position().y, 0.0f, 0.15f);
    EXPECT_FALSE(a->warp({40, 0, 40}));
    EXPECT_LT(horizontal(a->transform().position(), {8, 0, 8}), 0.05f);

    a->setDestination({8, 0, -8});
    engine.run(30, kDt);
    a->resetPath();
    EXPECT_FALSE(a->hasPath());
    // An agent without a path reports Complete and a remaining distance of 0, the same as one that
    // has arrived; hasPath() tells them apart.
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    // resetPath() does not halt the agent on the spot; it has up to 1.5 seconds to slow down.
    EXPECT_TRUE(runUntil([&] { return a->velocity().magnitude() < 0.01f; }, 90));

    // Game code placing the object moves the agent there; the destination is kept.
    a->setDestination({8, 0, -8});
    engine.step(kDt);
    a->transform().setPosition({-8, 0, -3});
    engine.step(kDt);
    // The tolerance leaves room for the agent to start walking in the same step that takes over
    // the new position.
    EXPECT_LT(horizontal(a->nextPosition(), {-8, 0, -3}), 0.2f);
    EXPECT_TRUE(runUntil([&] { return a->remainingDistance() == 0.0f && !a->pathPending(); }, 60 * 15));
    EXPECT_LT(horizontal(a->transform().position(), {8, 0, -8}), 0.1f);
}

TEST_F(NavAgentTest, AgentsWaitForAMeshAndCopiesStandAlone) {
    nav().clear();
    SceneObject* tmpl = SceneObject::createTemplate("soldier");
    // The template carries an agent too, yet the count below is 2: only the two instances are
    // members.
    tmpl->addComponent<NavMeshAgent>()->speed = 2.0f;
    SceneObject* one = SceneObject::instantiate(tmpl, Vector3{-8, 0.6f, -8}, Quaternion::identity());
    SceneObject* two = SceneObject::instantiate(tmpl, Vector3{8, 0.6f, -8}, Quaternion::identity());
    auto* a = one->getComponent<NavMeshAgent>();
    auto* b = two->getComponent<NavMeshAgent>();
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_EQ(nav().agentCount(), 2u);
    // Agents that were waiting are placed during build() itself, without a step, and are pulled
    // down from their 0.6 m spawn height.
    nav().build();
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(b->isOnNavMesh());
    EXPECT_NEAR(one->transform().position().y, 0.0f, 0.15f);  // snapped onto the surface
    EXPECT_EQ(b->speed, 2.0f);
    a->setDestination({-8, 0, 8});
    engine.step(kDt);
    EXPECT_TRUE(a->hasPath());
    EXPECT_FALSE(b->hasPath());
}

TEST_F(NavAgentTest, ChasingAMovingTargetSlidesThePathEndInsteadOfSearching) {
    NavMeshAgent* a = spawn({-8, 0, -8});
    Vector3 target{-8, 0, 8};
    a->setDestination(target);
    engine.step(kDt);
    EXPECT_EQ(nav().lastFrameStats().pathSearches, 1);
    for (int i = 0; i < 60; ++i) {
        // After 60 frames the target has moved 3 m, from x = -8 to x = -5. Each frame sets a new
        // destination, but it lies only 0.05 m from the current end of the path, so the end is
        // moved without a search.
        target.x += 0.05f;  // 3 m/s sideways
        ASSERT_TRUE(a->setDestination(target));
        engine.step(kDt);
        EXPECT_EQ(nav().lastFrameStats().pathSearches, 0) << i;
        EXPECT_EQ(nav().lastFrameStats().pathEndMoves, 1) << i;
        EXPECT_LT(horizontal(a->pathEndPosition(), target), 0.01f) << i;
    }
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    // A destination far from the end of the path needs a real search again.
    a->setDestination({0, 0, -8});
    engine.step(kDt);
    EXPECT_EQ(nav().lastFrameStats().pathSearches, 1);
}

TEST_F(NavAgentTest, PathSearchesAreSpreadOverFrames) {
    // Five requests at two per frame leave 3, then 1, then 0 pending, hence the two further steps
    // below.
    nav().maxPathSearchesPerFrame = 2;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 5; ++i) {
        agents.push_back(spawn({-8.0f + i * 1.5f, 0, -8}));
        agents.back()->setDestination({-8.0f + i * 1.5f, 0, 8});
    }
    auto pending = [&] {
        int n = 0;
        for (auto* a : agents) n += a->pathPending();
        return n;
    };
    engine.step(kDt);
    EXPECT_EQ(pending(), 3);
    EXPECT_FALSE(agents[0]->pathPending());  // oldest first
    engine.step(kDt);
    engine.step(kDt);
    EXPECT_EQ(pending(), 0);
}

TEST_F(NavAgentTest, InspectListsTheMainFields) {
    // The same inspect() call serves three modes, chosen by the Inspector passed in: listing
    // names, writing one field and reading one field.
    NavMeshAgent* a = spawn({-8, 0, -8});
    Inspector list = Inspector::lister();
    a->inspect(list);
    for (const char* f :
         {"speed", "stoppingDistance", "isStopped", "destination", "pathStatus", "remainingDistance"})
        EXPECT_NE(std::find(list.names().begin(), list.names().end(), f), list.names().end()) << f;
    Inspector set = Inspector::setter("destination", nlohmann::json::array({-8, 0, 8}));
    a->inspect(set);
    // Writing the field queues a search just as setDestination() does, rather than only storing a
    // value.
    EXPECT_TRUE(a->pathPending());
    Inspector get = Inspector::getter("pathStatus");
    a->inspect(get);
    EXPECT_EQ(get.value(), "Complete");
}
