/*
 * Holds the six map layouts, variants 0 to 5, to the rules play depends on, without loading a
 * scene. A layout comes from its file, its solids are derived from the layout, and the walk grid
 * is built from both, so the later checks rest on the earlier steps. The fixture sets the data
 * path before a layout is asked for and clears the map cache before and after a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "content/maps/map_layout.h"
#include "content/maps/map_plot.h"
#include "content/maps/map_solids.h"
#include "content/maps/walk_grid.h"
#include "engine/core/app.h"

using content::maps::MapLayout;

namespace {

class MapFiles : public ::testing::Test {
protected:
    void SetUp() override {
        eng::App::setDataPath(VS_TEST_ASSETS);
        content::maps::clearMapCache();
    }
    void TearDown() override { content::maps::clearMapCache(); }
};

TEST_F(MapFiles, EveryMapParsesWithItsOwnLook) {
    std::vector<std::string> ids;
    for (int v = 0; v < 6; ++v) {
        std::string path = content::maps::mapFilePath(v);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        const MapLayout& m = content::maps::mapLayout(v);
        // That the file exists does not show that its contents were used, so the id is checked as
        // well.
        EXPECT_NE(m.id, "fallback") << v;
        // Only the longer side is bounded: a map of 40 by 90 m passes, one of 90 by 130 m does
        // not.
        EXPECT_GE(std::max(m.sizeX, m.sizeZ), 60.0f);
        EXPECT_LE(std::max(m.sizeX, m.sizeZ), 120.0f);
        EXPECT_GE(m.pieces.size(), 20u);
        ids.push_back(m.id);
    }
    // std::unique drops only neighbouring repeats, so the ids are sorted first; it returns the end
    // of the list only when it found none to drop.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST_F(MapFiles, MarkersStandOnWalkableGroundReachableFromEveryStart) {
    for (int v = 0; v < 6; ++v) {
        const MapLayout& m = content::maps::mapLayout(v);
        auto solids = content::maps::mapSolids(m);
        auto grid = content::maps::WalkGrid::build(m, solids);
        ASSERT_GE(m.players.size(), 2u);
        // Player 0 is the single reference. The other starts and markers are each compared with
        // it, which ties them into one region without testing every pair.
        auto start = grid.locate(m.players[0].pos);
        ASSERT_TRUE(start) << "map " << v << " player 0";
        // ASSERT_TRUE inside a lambda leaves only the lambda. A marker off the ground is reported
        // before its empty result can be dereferenced, and the loops go on to the next marker.
        auto check = [&](const eng::Vector3& p, const std::string& what) {
            auto s = grid.locate(p);
            ASSERT_TRUE(s) << "map " << v << ": " << what << " at " << p.x << "," << p.y << "," << p.z
                           << " is not on walkable ground";
            EXPECT_TRUE(grid.connected(*start, *s)) << "map " << v << ": " << what << " at " << p.x << "," << p.y
                                                    << "," << p.z << " cannot be reached";
        };
        for (size_t i = 0; i < m.players.size(); ++i) check(m.players[i].pos, "player " + std::to_string(i));
        for (size_t i = 0; i < m.enemies.size(); ++i) {
            check(m.enemies[i].pos, "enemy " + std::to_string(i));
            for (size_t k = 0; k < m.enemies[i].patrols.size(); ++k)
                check(m.enemies[i].patrols[k], "enemy " + std::to_string(i) + " waypoint " + std::to_string(k));
        }
        for (size_t i = 0; i < m.cans.size(); ++i) check(m.cans[i].pos, "can " + std::to_string(i));
        for (size_t i = 0; i < m.crates.size(); ++i) check(m.crates[i].pos, "crate " + std::to_string(i));
    }
}

// The first thing a player sees is the view from the start: no tree crown or
// solid within a metre of the eye (a crown at the eye fills a corner of the
// screen with the dark underside of its branches).
TEST_F(MapFiles, StartsHaveRoomAroundTheEye) {
    constexpr float kEye = 1.6f, kRoom = 1.0f;
    for (int v = 0; v < 6; ++v) {
        const MapLayout& m = content::maps::mapLayout(v);
        auto solids = content::maps::mapSolids(m);
        for (size_t i = 0; i < m.players.size(); ++i) {
            const eng::Vector3 eye = m.players[i].pos + eng::Vector3{0, kEye, 0};
            for (const auto& solid : solids)
                EXPECT_FALSE(solid.contains(eye, kRoom)) << "map " << v << " start " << i << ": " << solid.name;
            for (const auto& piece : m.pieces) {
                if (piece.kind != content::maps::PieceKind::Tree) continue;
                // Measured from above, with half the tree's width taken off. A tree 4 m wide
                // standing 3 m away leaves a gap of exactly 1 m and passes; at 2.5 m it leaves 0.5
                // m and fails.
                const float gap = std::hypot(piece.pos.x - eye.x, piece.pos.z - eye.z) - piece.size.x * 0.5f;
                EXPECT_GE(gap, kRoom) << "map " << v << " start " << i << ": tree at " << piece.pos.x << ","
                                      << piece.pos.z;
            }
        }
    }
}

TEST_F(MapFiles, PlotsAreWritten) {
    // VS_WRITE_MAP_PLOTS=<folder> writes the review pictures there (docs/images).
    const char* dir = std::getenv("VS_WRITE_MAP_PLOTS");
    std::filesystem::path out = dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    // Without the variable only one small plot is made, to keep the suite quick.
    content::maps::PlotOptions small;
    small.pixelsPerMetre = 3;
    for (int v = 0; v < (dir ? 6 : 1); ++v) {
        auto img = content::maps::plotMap(content::maps::mapLayout(v), dir ? content::maps::PlotOptions{} : small);
        EXPECT_GT(img.width, 200);
        auto path = out / ("map_" + std::to_string(v) + ".png");
        EXPECT_TRUE(content::maps::writePlotPng(img, path.string()));
        // Only the trial plot in the temporary folder is removed; pictures written to a folder
        // that was asked for stay.
        if (!dir) std::filesystem::remove(path);
    }
}

}  // namespace
