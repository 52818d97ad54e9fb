// Navigation meshes stored between runs: a new process reads the mesh its
// predecessor built for the same geometry, and a file that is damaged, cut
// short or belongs to other geometry is ignored, built again and replaced.
// Meshes packaged with the game are read first and never written.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_store.h"
#include "engine/nav/nav_system.h"
#include "nav_fixtures.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A floor with a raised deck reached by nothing: two islands, several tiles.
void buildMap(float deckX) {
    navtest::floorObject("floor", -20, 20, -20, 20);
    navtest::floorObject("deck", deckX, deckX + 10, -5, 5, 3.0f);
    navtest::boxObject("crate", {0, 1, 0}, {2, 2, 2}, NavArea::NotWalkable);
}

// What a run can see of its mesh: its surface and a path across the floor.
struct Seen {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<Vector3> path;
};

Seen look() {
    Seen s;
    const NavMeshTriangulation& t = NavSystem::get().mesh()->triangulation();
    s.vertices = t.vertices;
    s.indices = t.indices;
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::calculatePath({-15, 0, -15}, {15, 0, 15}, path));
    s.path = path.corners;
    return s;
}

void expectSame(const Seen& a, const Seen& b) {
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) EXPECT_EQ(a.vertices[i], b.vertices[i]) << i;
    EXPECT_EQ(a.indices, b.indices);
    ASSERT_EQ(a.path.size(), b.path.size());
    for (size_t i = 0; i < a.path.size(); ++i) EXPECT_EQ(a.path[i], b.path[i]) << i;
}

class NavStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() /
            ("vs_navstore_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        NavSystem::setStoreFolder(folder);
        listener = log::addListener([this](LogLevel level, const std::string& m) {
            if (level >= LogLevel::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        log::removeListener(listener);
        NavSystem::setStoreFolder({});
        NavSystem::setPackagedFolder({});
        fs::remove_all(folder);
    }

    // One run of a process: a new engine builds the map's mesh.
    struct Run {
        int stored = 0;
        Seen seen;
    };
    Run run(float deckX = 25) {
        Engine engine;
        buildMap(deckX);
        NavSystem::get().build();
        NavSystem::get().finishStoring();
        return {NavSystem::get().storedBuilds(), look()};
    }

    std::vector<fs::path> files() const { return filesIn(folder); }
    static std::vector<fs::path> filesIn(const fs::path& dir) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            out.push_back(it->path());
        return out;
    }

    fs::path folder;
    int listener = 0;
    std::vector<std::string> warnings;
};

TEST_F(NavStoreTest, TheNextRunReadsTheStoredMeshAndFindsTheSamePaths) {
    const Run first = run();
    EXPECT_EQ(first.stored, 0);
    ASSERT_EQ(files().size(), 1u);
    const std::string bytes = readFile(files()[0]);

    const Run second = run();
    EXPECT_EQ(second.stored, 1);
    expectSame(first.seen, second.seen);
    EXPECT_EQ(readFile(files()[0]), bytes);  // read, not written again
    EXPECT_TRUE(warnings.empty());

    // Other geometry has a file of its own; the first one still serves its map.
    EXPECT_EQ(run(26).stored, 0);
    EXPECT_EQ(files().size(), 2u);
    EXPECT_EQ(run().stored, 1);
}

TEST_F(NavStoreTest, AnUnusableFileIsBuiltAgainAndReplaced) {
    run(26);
    const fs::path otherMap = files()[0];
    const std::string otherBytes = readFile(otherMap);
    fs::remove(otherMap);
    const Run good = run();
    const fs::path file = files()[0];
    const std::string bytes = readFile(file);

    // Offsets in the file: a 96-byte header, then the first tile's size and data.
    constexpr size_t kFirstTile = 96 + 4;
    auto resealed = [](std::string b) {
        const uint64_t sum = NavMeshStore::checksum(b.data(), b.size() - 8);
        std::memcpy(&b[b.size() - 8], &sum, 8);
        return b;
    };
    struct Case {
        const char* name;
        std::function<std::string()> damage;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return std::string(); }, "cut short"},
        {"cut in half", [&] { return bytes.substr(0, bytes.size() / 2); }, "checksum"},
        {"a byte flipped",
         [&] {
             std::string b = bytes;
             b[b.size() / 2] ^= 0x10;
             return b;
         },
         "checksum"},
        {"another map's mesh", [&] { return otherBytes; }, "other geometry"},
        {"a tile's corner count raised, checksum mended",
         [&] {
             std::string b = bytes;
             int verts = 0;
             const size_t at = kFirstTile + offsetof(dtMeshHeader, vertCount);
             std::memcpy(&verts, &b[at], sizeof(verts));
             verts += 1;
             std::memcpy(&b[at], &verts, sizeof(verts));
             return resealed(b);
         },
         "do not match its size"},
        {"a polygon corner out of range, checksum mended",
         [&] {
             std::string b = bytes;
             dtMeshHeader h;
             std::memcpy(&h, &b[kFirstTile], sizeof(h));
             const size_t poly = kFirstTile + ((sizeof(dtMeshHeader) + 3) & ~size_t(3)) +
                                 ((sizeof(float) * 3 * h.vertCount + 3) & ~size_t(3));
             const unsigned short bad = static_cast<unsigned short>(h.vertCount + 5);
             std::memcpy(&b[poly + offsetof(dtPoly, verts)], &bad, sizeof(bad));
             return resealed(b);
         },
         "corner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.damage());
        warnings.clear();
        const Run again = run();
        EXPECT_EQ(again.stored, 0);
        expectSame(good.seen, again.seen);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
        EXPECT_EQ(readFile(file), bytes);  // replaced by a sound one
    }
}

TEST_F(NavStoreTest, AFolderThatCannotBeMadeIsReportedAndTheMeshStillServes) {
    fs::create_directories(folder);
    writeFile(folder / "blocked", "a file, not a folder");
    NavSystem::setStoreFolder(folder / "blocked" / "navmesh");
    const Run r = run();
    EXPECT_EQ(r.stored, 0);
    EXPECT_FALSE(r.seen.path.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot make the folder"), std::string::npos) << warnings[0];
}

TEST_F(NavStoreTest, APackagedMeshServesANewFolderAndADamagedOneIsPassedOver) {
    // The packaged layer is made the way the build makes it: by a store.
    const fs::path packaged = folder / "packaged";
    NavSystem::setStoreFolder(packaged);
    const Run built = run();
    ASSERT_EQ(filesIn(packaged).size(), 1u);
    const fs::path file = filesIn(packaged)[0];

    const fs::path user = folder / "user";
    NavSystem::setStoreFolder(user);
    NavSystem::setPackagedFolder(packaged);
    const Run fresh = run();
    EXPECT_EQ(fresh.stored, 1);
    expectSame(built.seen, fresh.seen);
    EXPECT_TRUE(filesIn(user).empty());  // nothing copied or written
    EXPECT_TRUE(warnings.empty());

    // Damaged: reported, built and stored in the user's folder; the packaged
    // file is never written. The next run reads the user's copy, and says again
    // that the packaged one is damaged.
    std::string bytes = readFile(file);
    bytes[bytes.size() / 2] ^= 0x10;
    writeFile(file, bytes);
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        warnings.clear();
        const Run r = run();
        EXPECT_EQ(r.stored, stored);
        expectSame(built.seen, r.seen);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("packaged mesh"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("checksum"), std::string::npos) << warnings[0];
        EXPECT_EQ(filesIn(user).size(), 1u);
        EXPECT_EQ(readFile(file), bytes);
    }
}

TEST_F(NavStoreTest, OnlyTheNewestFilesAreKept) {
    for (int i = 0; i < NavMeshStore::kMaxFiles + 3; ++i) run(25.0f + i);
    EXPECT_EQ(files().size(), static_cast<size_t>(NavMeshStore::kMaxFiles));
    const float newest = 25.0f + NavMeshStore::kMaxFiles + 2;
    EXPECT_EQ(run(newest).stored, 1);

    // Files written within one tick of the file system's clock share a time:
    // the one just written is kept all the same, and the count holds.
    const auto tick = fs::file_time_type::clock::now() + std::chrono::hours(1);
    for (const fs::path& p : files()) fs::last_write_time(p, tick);
    run(newest + 1);
    for (const fs::path& p : files()) fs::last_write_time(p, tick);
    EXPECT_EQ(run(newest + 2).stored, 0);
    EXPECT_EQ(files().size(), static_cast<size_t>(NavMeshStore::kMaxFiles));
    EXPECT_EQ(run(newest + 2).stored, 1);
}

}  // namespace
