// Building navigation meshes from triangle soups and querying them.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

#include "engine/core/random.h"
#include "engine/nav/nav_mesh_builder.h"
#include "nav_fixtures.h"

using namespace eng;
using navtest::addBox;
using navtest::addFloor;

namespace {

// The unnamed namespace keeps this helper private to its source, so the agent tests can have one
// of the same name.
float horizontal(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A 20 x 20 m floor with a 12 m wall across its middle (x in [-6, 6], z in
// [-0.5, 0.5]), a crate at (5, 5), and an island floor 4 m east of it.
NavBuildInput wallWorld() {
    NavBuildInput in;
    addFloor(in, -10, 10, -10, 10);
    // The obstacles stand on the floor slab and are marked NotWalkable, so they cut holes in the
    // surface and their tops do not become walkable.
    addBox(in, {0, 1, 0}, {12, 2, 1}, NavArea::NotWalkable);
    addBox(in, {5, 0.5f, 5}, {2, 1, 2}, NavArea::NotWalkable);
    addFloor(in, 14, 20, -3, 3);
    return in;
}

// One mesh is built for the whole suite and shared by its tests, so a test should only query it.
// Tests that need other geometry or settings build their own under NavMeshBuild.
class NavMeshTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { mesh_ = NavMeshBuilder::build(wallWorld(), NavBuildSettings{}).mesh; }
    static void TearDownTestSuite() { mesh_.reset(); }
    static NavMeshDataPtr mesh_;
};
// A static member declared in the class needs this one definition outside it.
NavMeshDataPtr NavMeshTest::mesh_;

}  // namespace

TEST_F(NavMeshTest, PathGoesAroundTheWall) {
    ASSERT_TRUE(mesh_ && !mesh_->empty());
    NavMeshPath path;
    ASSERT_TRUE(mesh_->calculatePath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().z, -5, 0.05f);
    EXPECT_NEAR(path.corners.back().z, 5, 0.05f);
    // Around an end of the wall (kept an agent radius away), never through it.
    EXPECT_GT(path.length(), 15.0f);
    bool rounded = false;
    for (const Vector3& c : path.corners) {
        // The wall ends at x = 6, so a corner beyond 6.3 shows both that the path rounds it and
        // that it keeps its distance.
        rounded = rounded || std::fabs(c.x) > 6.3f;
        EXPECT_NEAR(c.y, 0, 0.3f);
    }
    EXPECT_TRUE(rounded);
    for (size_t i = 1; i < path.corners.size(); ++i) {
        const Vector3 &a = path.corners[i - 1], &b = path.corners[i];
        // Only segments that change sides of z = 0 can cut the wall. The signs then differ, so the
        // divisor below cannot be zero.
        if ((a.z < 0) == (b.z < 0)) continue;
        // The fraction of the segment at which z is 0: from z = -1 to z = 3 it is -1 / -4 = 0.25.
        // The x found there must lie beyond the wall's end.
        float t = a.z / (a.z - b.z);
        EXPECT_GT(std::fabs(a.x + (b.x - a.x) * t), 6.0f) << "segment " << i << " crosses the wall";
    }
}

TEST_F(NavMeshTest, IslandGivesPartialPathAndFarPointsNone) {
    NavMeshPath path;
    // A partial path still returns true, so callers have to read the status to know whether the
    // goal is reached.
    ASSERT_TRUE(mesh_->calculatePath({0, 0, -5}, {17, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    // It ends on the main floor, at its edge nearest to the island.
    EXPECT_GT(path.corners.back().x, 8.5f);
    EXPECT_LT(path.corners.back().x, 10.0f);

    // The same path object is used again on purpose: a failed query must clear the corners left by
    // the partial path.
    EXPECT_FALSE(mesh_->calculatePath({0, 0, -5}, {0, 50, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_FALSE(mesh_->calculatePath({0, 0, -5}, {0, 0, std::numeric_limits<float>::quiet_NaN()}, path));
}

TEST_F(NavMeshTest, SamplePosition) {
    struct Case {
        Vector3 point;
        float maxDistance;
        bool hit;
    } cases[] = {
        {{3, 0.5f, 3}, 1.0f, true},    // above the floor
        {{3, 5, 3}, 1.0f, false},      // too high
        {{0, 0, 0}, 2.0f, true},       // inside the wall: pushed off it
        {{30, 0, 0}, 1.0f, false},     // beyond everything
        {{5, 1.05f, 5}, 0.3f, false},  // crate tops are not walkable
        {{5, 0.1f, 5}, 0.6f, false},   // nor the floor under the crate
        {{3, 0, 3}, -1.0f, false},
    };
    for (const Case& c : cases) {
        NavMeshHit hit = mesh_->samplePosition(c.point, c.maxDistance);
        EXPECT_EQ(hit.hit, c.hit) << c.point.x << "," << c.point.y << "," << c.point.z;
        // A miss has no position worth checking.
        if (!hit) continue;
        EXPECT_LE(hit.distance, c.maxDistance + 1e-3f);
        EXPECT_NEAR(hit.position.y, 0, 0.25f);
    }
    NavMeshHit offWall = mesh_->samplePosition({0, 0, 0}, 2.0f);
    // Half the wall's thickness is 0.5, so the point is pushed at least 0.35 m clear of its face.
    EXPECT_GE(std::fabs(offWall.position.z), 0.85f);
}

// The answers for the last points asked are kept: asked again, each mesh
// gives its own, also a mesh made where one just gone lay.
TEST(NavMeshBuild, APointAskedOfSeveralMeshesGetsEachMeshsAnswer) {
    auto floorAt = [](float y) {
        NavBuildInput in;
        addFloor(in, -5, 5, -5, 5, y);
        return NavMeshBuilder::build(in, NavBuildSettings{}).mesh;
    };
    // Height 0.5 lies between the two floors and within 1 m of both, so each mesh has an answer
    // and an answer taken from the other mesh would be off by a whole metre.
    const Vector3 point{1, 0.5f, 1};
    NavMeshDataPtr low = floorAt(0), high = floorAt(1);
    ASSERT_TRUE(low && high);
    // The second round asks again once both meshes have answered, when kept answers could come
    // into play.
    for (int round = 0; round < 2; ++round) {
        EXPECT_NEAR(low->samplePosition(point, 1.0f).position.y, 0, 0.25f) << round;
        EXPECT_NEAR(high->samplePosition(point, 1.0f).position.y, 1, 0.25f) << round;
    }
    NavMeshPath up;
    ASSERT_TRUE(high->calculatePath(point, {-3, 1, -3}, up));
    EXPECT_NEAR(up.corners.front().y, 1, 0.25f);
    for (float y : {0.0f, 0.8f, 0.0f}) {
        // The old mesh is released before the next is built, so the new one may get the same
        // address. Answers remembered by address alone would then give the previous height, at
        // least 0.8 m off here.
        high.reset();
        high = floorAt(y);
        EXPECT_NEAR(high->samplePosition(point, 1.0f).position.y, y, 0.25f);
        ASSERT_TRUE(high->calculatePath(point, {-3, y, -3}, up));
        EXPECT_NEAR(up.corners.front().y, y, 0.25f);
    }
}

TEST_F(NavMeshTest, TriangulationCoversTheMesh) {
    const NavMeshTriangulation& tri = mesh_->triangulation();
    ASSERT_FALSE(tri.indices.empty());
    ASSERT_EQ(tri.indices.size() % 3, 0u);
    EXPECT_EQ(tri.areas.size(), tri.indices.size() / 3);
    // Checked first and fatally, as the loop below uses these values to index the vertices.
    for (int i : tri.indices) ASSERT_TRUE(i >= 0 && i < static_cast<int>(tri.vertices.size()));
    float area = 0;
    bool island = false;
    for (size_t t = 0; t < tri.indices.size(); t += 3) {
        Vector3 a = tri.vertices[tri.indices[t]], b = tri.vertices[tri.indices[t + 1]],
                c = tri.vertices[tri.indices[t + 2]];
        // Half the length of the cross product of two edges is the triangle's area, whatever its
        // winding.
        area += Vector3::cross(b - a, c - a).magnitude() * 0.5f;
        // The main floor ends at x = 10 and the island starts at 14, so a vertex past 13 can only
        // be the island's.
        island = island || a.x > 13;
    }
    // 400 + 36 m² of floor, less the eroded borders, the wall and the crate.
    EXPECT_GT(area, 250.0f);
    EXPECT_LT(area, 436.0f);
    EXPECT_TRUE(island);
    // The address is compared, not the contents: a second call must return the same object.
    EXPECT_EQ(&mesh_->triangulation(), &tri);  // cached
}

TEST_F(NavMeshTest, RandomPointsStayNearAndOnTheMeshAndReplay) {
    auto draw = [&] {
        std::vector<Vector3> out;
        for (int i = 0; i < 40; ++i) {
            // The 3 m circle reaches z = -2 at most, short of the wall, so every draw has floor to
            // land on.
            NavMeshHit hit = mesh_->findRandomPoint({0, 0, -5}, 3.0f);
            EXPECT_TRUE(hit.hit);
            out.push_back(hit.position);
        }
        return out;
    };
    Random::seed(7);
    std::vector<Vector3> first = draw();
    for (const Vector3& p : first) {
        EXPECT_LE(horizontal(p, {0, 0, -5}), 3.0f + 1e-3f);
        EXPECT_TRUE(mesh_->samplePosition(p, 0.1f).hit);
    }
    Random::seed(7);
    std::vector<Vector3> again = draw();
    // The distance must be exactly 0: the same seed has to replay the same points, not merely
    // similar ones.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(Vector3::distance(first[i], again[i]), 0.0f);
    EXPECT_FALSE(mesh_->findRandomPoint({0, 40, 0}, 3.0f).hit);
}

TEST_F(NavMeshTest, RaycastStopsAtTheWall) {
    // For a raycast, hit means that something blocked the way, while for samplePosition() it means
    // that a point was found. An unblocked ray reports no hit and gives its end as the position.
    NavMeshHit blocked = mesh_->raycast({0, 0, -5}, {0, 0, 5});
    EXPECT_TRUE(blocked.hit);
    EXPECT_LT(blocked.position.z, -0.5f);
    EXPECT_GT(blocked.position.z, -2.0f);
    // The normal points back towards the start of the ray, along -z.
    EXPECT_NEAR(blocked.normal.z, -1.0f, 0.1f);
    NavMeshHit clear = mesh_->raycast({-8, 0, -5}, {-8, 0, 5});
    EXPECT_FALSE(clear.hit);
    EXPECT_NEAR(clear.position.z, 5, 0.01f);
}

TEST(NavMeshBuild, SlopesUpToTheLimitAreWalkable) {
    struct Case {
        float degrees;
        bool walkable;
    } cases[] = {{0, true}, {30, true}, {60, false}};
    for (const Case& c : cases) {
        NavBuildInput in;
        // The slab is tilted about its centre. Even at 60 degrees its upper face is only 0.1 / cos
        // 60 = 0.2 above the origin, within the 0.5 m asked below, so a miss comes from the slope
        // and not from distance.
        in.addMesh(*navtest::boxMesh({6, 0.2f, 6}),
                   Matrix4::trs({0, 0, 0}, Quaternion::euler(c.degrees, 0, 0), Vector3::one()),
                   NavArea::Walkable);
        NavMeshDataPtr mesh = NavMeshBuilder::build(in, NavBuildSettings{}).mesh;
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->samplePosition({0, 0, 0}, 0.5f).hit, c.walkable) << c.degrees << " degrees";
    }
}

TEST(NavMeshBuild, TilesJoinSeamlessly) {
    NavBuildInput in;
    addFloor(in, -20, 20, -5, 5);
    // The block leaves a 2 m passage on either side, less the margin kept from obstacles and
    // edges.
    addBox(in, {0, 1, 0}, {1, 2, 6}, NavArea::NotWalkable);
    // Size 0 gives one tile for the whole mesh; 16 cuts the 40 m floor into more than eight, so
    // the path has to cross tile borders.
    for (int tileSize : {0, 16, 64}) {
        NavBuildSettings s;
        s.tileSize = tileSize;
        NavMeshDataPtr mesh = NavMeshBuilder::build(in, s).mesh;
        ASSERT_TRUE(mesh && !mesh->empty());
        if (tileSize == 0) {
            EXPECT_EQ(mesh->tileCount(), 1);
        } else if (tileSize == 16) {
            EXPECT_GT(mesh->tileCount(), 8);
        }
        NavMeshPath path;
        ASSERT_TRUE(mesh->calculatePath({-18, 0, 0}, {18, 0, 0}, path)) << tileSize;
        EXPECT_EQ(path.status, NavPathStatus::Complete) << tileSize;
        // The straight line is 36 m and the way round the block about 36.5, so a limit of 40
        // catches detours caused by tile borders.
        EXPECT_LT(path.length(), 40.0f) << tileSize;
    }
}

TEST(NavMeshBuild, BoxLimitsTheBuild) {
    NavBuildInput in;
    addFloor(in, -20, 20, -5, 5);
    // The floor itself reaches both points asked below, so the miss at x = -10 is due to the box.
    in.box = Bounds{{10, 0, 0}, {5, 5, 10}};
    NavMeshDataPtr mesh = NavMeshBuilder::build(in, NavBuildSettings{}).mesh;
    ASSERT_TRUE(mesh && !mesh->empty());
    EXPECT_TRUE(mesh->samplePosition({10, 0, 0}, 0.5f).hit);
    EXPECT_FALSE(mesh->samplePosition({-10, 0, 0}, 0.5f).hit);
}

TEST(NavMeshBuild, NothingToBuildAnswersNothing) {
    // Empty input gives a mesh object that is empty, not a null pointer, so every query can still
    // be called and simply finds nothing.
    NavBuildResult r = NavMeshBuilder::build(NavBuildInput{}, NavBuildSettings{});
    ASSERT_TRUE(r.mesh);
    EXPECT_TRUE(r.mesh->empty());
    NavMeshPath path;
    EXPECT_FALSE(r.mesh->calculatePath({0, 0, 0}, {1, 0, 1}, path));
    EXPECT_FALSE(r.mesh->samplePosition({0, 0, 0}, 10).hit);
    EXPECT_FALSE(r.mesh->raycast({0, 0, 0}, {1, 0, 0}).hit);
    EXPECT_FALSE(r.mesh->findRandomPoint({0, 0, 0}, 5).hit);
    EXPECT_TRUE(r.mesh->triangulation().indices.empty());
}

TEST(NavMeshBuild, CancelledBuildReturnsNoMesh) {
    NavBuildInput in;
    addFloor(in, -10, 10, -10, 10);
    // The flag is already set when the build starts. A cancelled build leaves the mesh pointer
    // null, unlike one with nothing to build.
    std::atomic<bool> cancel{true};
    NavBuildResult r = NavMeshBuilder::build(in, NavBuildSettings{}, &cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.mesh);
}

TEST(NavMeshBuild, BadSettingsAndBrokenTrianglesAreRepaired) {
    NavBuildSettings bad;
    bad.cellSize = std::numeric_limits<float>::quiet_NaN();
    bad.agentRadius = -1;
    bad.buildThreads = 0;
    std::string problems;
    // sanitized() returns a repaired copy and names what it changed: NaN becomes 0.3, the negative
    // radius 0 and zero threads 1. `bad` itself keeps its values for the build at the end.
    NavBuildSettings s = bad.sanitized(&problems);
    EXPECT_FLOAT_EQ(s.cellSize, 0.3f);
    EXPECT_FLOAT_EQ(s.agentRadius, 0.0f);
    EXPECT_EQ(s.buildThreads, 1);
    EXPECT_NE(problems.find("cellSize"), std::string::npos);

    Mesh broken = *navtest::boxMesh({4, 0.2f, 4});
    broken.indices.insert(broken.indices.end(), {0, 1, 99});  // index out of range
    broken.positions.push_back({std::numeric_limits<float>::infinity(), 0, 0});
    const uint32_t last = static_cast<uint32_t>(broken.positions.size() - 1);
    broken.indices.insert(broken.indices.end(), {0, 1, last});  // non-finite corner
    NavBuildInput in;
    // The return value counts the triangles left out. Of 14 only the two broken ones go, and the
    // box's own 12 remain.
    EXPECT_EQ(in.addMesh(broken, Matrix4::identity(), NavArea::Walkable), 2u);
    EXPECT_EQ(in.triangleCount(), 12u);
    // The unrepaired settings are passed in, so the build has to cope with them itself.
    NavMeshDataPtr mesh = NavMeshBuilder::build(in, bad).mesh;
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->samplePosition({0, 0.1f, 0}, 0.5f).hit);
}
