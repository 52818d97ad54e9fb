/*
 * Runs the content validation on the shipped assets, on deliberately spoiled arenas and on small
 * level files written on the spot. The marker tests share one path: take the fallback layout,
 * damage it, build a marker tree from it, give that tree to the checker with a reachability
 * object, and search the report for the expected phrase. Reachability is answered once by the walk
 * grid and once by the navigation mesh. Errors collect in a report passed by reference, so a fresh
 * report is used wherever earlier errors would blur the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/attach.h"
#include "content/audio/sound_synth.h"
#include "content/maps/map_layout.h"
#include "content/maps/map_scene.h"
#include "content/maps/map_solids.h"
#include "content/maps/walk_grid.h"
#include "content/scene_list.h"
#include "content/templates/templates.h"
#include "content/validate/content_validator.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

// The map cache is reached through a free function and is not part of the engine member, so it is
// cleared both before and after each test to keep maps from leaking between tests.
class ValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::App::setDataPath(VS_TEST_ASSETS);
        content::maps::clearMapCache();
    }
    void TearDown() override { content::maps::clearMapCache(); }
    eng::Engine engine;
};

TEST_F(ValidatorTest, ShippedContentPasses) {
    // validateContent takes no arguments and works on what has been registered, so scenes,
    // templates and sounds all have to be in place before it runs.
    content::registerSceneList(engine.scenes());
    content::registerTemplates();
    content::audio::registerSounds();
    auto r = content::validateContent();
    EXPECT_TRUE(r.ok()) << r.text();
}

TEST_F(ValidatorTest, MarkerProblemsAreReported) {
    // The scene's build function is empty, so the markers created below are not mixed with objects
    // of a real map.
    engine.scenes().registerScene(20, "probe", [] {});
    engine.scenes().loadSceneImmediate(20);
    struct Case {
        const char* name;
        std::function<void(content::maps::MapLayout&)> spoil;
        // A part of the message is enough; the rest of the report may vary.
        const char* expect;
    };
    // The checks below pass 10 as the number of enemies alive, for which the report asks for 13
    // markers. Cutting the list to 12 is therefore one short.
    const Case cases[] = {
        {"one player", [](auto& m) { m.players.resize(1); }, "fewer than 2 player markers"},
        {"too few enemies", [](auto& m) { m.enemies.resize(12); }, "13 needed"},
        {"two cans", [](auto& m) { m.cans.resize(2); }, "fewer than 3 can markers"},
        {"one waypoint", [](auto& m) { m.enemies[3].patrols.resize(1); }, "fewer than 2 waypoints"},
        {"marker inside a block", [](auto& m) { m.enemies[0].pos = m.pieces[0].pos + eng::Vector3{0, 0.5f, 0}; },
         "not on walkable ground"},
        {"walled-off waypoint",
         [](auto& m) {
             // A closed pen of walls around a waypoint.
             eng::Vector3 c = m.enemies[5].patrols[1];
             // Wall k runs from corner k to corner k + 1, and the modulo closes the ring: wall 3
             // leads from corner 3 back to corner 0. With s at 2.5 the pen is a square of 5 by 5
             // units centred on the waypoint.
             for (int k = 0; k < 4; ++k) {
                 content::maps::Piece w;
                 w.kind = content::maps::PieceKind::Wall;
                 float s = 2.5f;
                 eng::Vector3 a[4] = {{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}};
                 w.pos = c + a[k];
                 w.to = c + a[(k + 1) % 4];
                 w.size = {0.4f, 3, 1};
                 m.pieces.push_back(w);
             }
         },
         "cannot be reached"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new layout, so damage does not add up. Spoiling has to come
        // before the next steps, because the grid and the marker tree are both derived from the
        // layout.
        auto layout = content::maps::fallbackLayout(0);
        c.spoil(layout);
        auto grid = content::maps::WalkGrid::build(layout, content::maps::mapSolids(layout));
        eng::SceneObject* editor = content::maps::buildMarkerTree(layout);
        content::ValidationReport r;
        content::GridReachability walk(grid);
        content::checkMarkerTree("probe", editor, 10, &walk, r);
        // The tree goes before the assertion, since a failed ASSERT would leave the test and the
        // tree behind. The report already holds its findings.
        editor->destroyImmediate();
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.text().find(c.expect), std::string::npos) << c.name << "\n" << r.text();
    }
    // The untouched fallback arena passes.
    auto layout = content::maps::fallbackLayout(0);
    // The control case: without it, a checker that rejects every layout would pass the loop above.
    auto grid = content::maps::WalkGrid::build(layout, content::maps::mapSolids(layout));
    eng::SceneObject* editor = content::maps::buildMarkerTree(layout);
    content::ValidationReport r;
    content::GridReachability walk(grid);
    content::checkMarkerTree("fallback", editor, 10, &walk, r);
    EXPECT_TRUE(r.ok()) << r.text();
}

TEST_F(ValidatorTest, NavigationPathsFindWalledOffAndOffMeshMarkers) {
    engine.scenes().registerScene(20, "probe", [] {});
    engine.scenes().loadSceneImmediate(20);
    auto layout = content::maps::fallbackLayout(0);
    // A closed pen of walls around one waypoint, and a marker inside a block.
    eng::Vector3 c = layout.enemies[3].patrols[1];
    for (int k = 0; k < 4; ++k) {
        content::maps::Piece w;
        w.kind = content::maps::PieceKind::Wall;
        float s = 2.5f;
        eng::Vector3 a[4] = {{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}};
        w.pos = c + a[k];
        w.to = c + a[(k + 1) % 4];
        w.size = {0.4f, 3, 1};
        layout.pieces.push_back(w);
    }
    layout.enemies[0].pos = layout.pieces[0].pos + eng::Vector3{0, 0.5f, 0};
    // The navigation build works from scene objects, so the damaged layout has to be turned into a
    // scene first.
    auto objects = content::maps::buildMapScene(layout);
    content::buildSceneNavigation(eng::SceneObject::create("NavMesh"));  // built at once: the sources are awake
    content::NavReachability nav;
    ASSERT_TRUE(content::NavReachability::available());
    content::ValidationReport r;
    content::checkMarkerTree("probe", objects.editor, 10, &nav, r);
    std::string text = r.text();
    EXPECT_NE(text.find("waypoint EnemyPoint03/p01 cannot be reached"), std::string::npos) << text;
    EXPECT_NE(text.find("enemy marker EnemyPoint00 is not on walkable ground"), std::string::npos) << text;
    // The exact count shows that the damage stays local: neither the pen nor the moved marker
    // makes a further marker fail.
    EXPECT_EQ(r.errors.size(), 2u) << text;
}

TEST_F(ValidatorTest, LevelTableSetsTheMarkerNeed) {
    auto dir = std::filesystem::temp_directory_path() / "vs_content_levels";
    std::filesystem::create_directories(dir);
    content::ValidationReport r;
    EXPECT_EQ(content::largestEnemiesAlive(dir.string(), 10, r), 10);  // no file: the assumption
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next call reads it. The expected 7 is the larger of 3 and 7, and it replaces
    // the assumed 10 although it is smaller.
    std::ofstream(dir / "Data.json") << R"({"TemplateLevel":[{"map":1,"level":1,"enemyNumLive":3},{"map":2,"level":4,"enemyNumLive":7}]})";
    EXPECT_EQ(content::largestEnemiesAlive(dir.string(), 10, r), 7);
    std::ofstream(dir / "Data.json") << "{ not json";
    // A separate report, so that the error can only come from the malformed file.
    content::ValidationReport bad;
    content::largestEnemiesAlive(dir.string(), 10, bad);
    EXPECT_FALSE(bad.ok());
    std::filesystem::remove_all(dir);
}

}  // namespace
