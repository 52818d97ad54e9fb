/*
 * Loads the registered scenes by index and inspects the object tree each load leaves behind.
 * Battle scenes are compared with the map layout of the same variant, the persistent root is
 * followed across several loads, and a map's meshes are compared between loads. Builders are added
 * to shared lists before a load and taken off again afterwards, since they refer to local
 * variables of the test.
 */
#include <gtest/gtest.h>

#include "content/maps/map_layout.h"
#include "content/scene_hooks.h"
#include "content/scene_list.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/mesh_filter.h"

using eng::SceneObject;

namespace {

class SceneListTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::App::setDataPath(VS_TEST_ASSETS);
        content::maps::clearMapCache();
        content::registerSceneList(engine.scenes());
    }
    eng::Engine engine;
};

TEST_F(SceneListTest, BattleScenesCarryTheirObjectsAndMarkerTree) {
    for (int v = 0; v < content::kBattleVariants; ++v) {
        int index = content::kFirstBattleScene + v;
        int hookCalls = 0;
        // The builder must be in the list before the load and run during it, which the count of 1
        // confirms. It captures this pass's locals by reference, so it is popped before they go
        // out of scope; left in place, it would also run for the next variant and compare against
        // a dead v.
        content::battleSceneBuilders().push_back([&](content::BattleSceneParts& s) {
            ++hookCalls;
            EXPECT_EQ(s.variant, v);
            EXPECT_EQ(s.mainCamera->tag(), "MainCamera");
            EXPECT_EQ(s.weaponCamera->parent(), s.fpsPlayer);
        });
        engine.scenes().loadSceneImmediate(index);
        content::battleSceneBuilders().pop_back();
        EXPECT_EQ(hookCalls, 1);
        EXPECT_EQ(engine.scenes().activeSceneIndex(), index);
        for (const char* name : {"UI Canvas", "FPS Player", "FPS Player/Weapon Camera", "battleM", "BornPoint",
                                 "EnemyControl", "BattleMainClimb", "Map", "Directional Light"})
            EXPECT_NE(SceneObject::find(name), nullptr) << name << " in scene " << index;
        SceneObject* cam = SceneObject::findWithTag("MainCamera");
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->name(), "Main Camera");
        EXPECT_EQ(SceneObject::find("FPS Player")->layer(), 11);

        // The full path is given here, while the list above finds the same marker root by its bare
        // name.
        SceneObject* born = SceneObject::find("Editor/BornPoint");
        ASSERT_NE(born, nullptr) << index;
        const auto& layout = content::maps::mapLayout(v);
        EXPECT_EQ(born->findChild("Player")->children().size(), layout.players.size());
        EXPECT_EQ(born->findChild("Can")->children().size(), layout.cans.size());
        EXPECT_EQ(born->findChild("Crate")->children().size(), layout.crates.size());
        SceneObject* enemies = born->findChild("Enemy");
        ASSERT_EQ(enemies->children().size(), layout.enemies.size());
        // Markers are matched to layout entries by index, so the children must keep the layout's
        // order. Each marker holds the spawn point and the patrol points as separate children, and
        // world positions are compared with 1 mm of tolerance, as they pass through the parents'
        // transforms.
        for (size_t i = 0; i < layout.enemies.size(); ++i) {
            SceneObject* marker = enemies->children()[i].get();
            SceneObject* spawn = marker->findChild("Enemy");
            SceneObject* patrols = marker->findChild("patrols");
            ASSERT_TRUE(spawn && patrols) << marker->name();
            EXPECT_LT(eng::Vector3::distance(spawn->transform().position(), layout.enemies[i].pos), 1e-3f);
            ASSERT_EQ(patrols->children().size(), layout.enemies[i].patrols.size());
            // The number of patrol points was compared just before, so checking the last one also
            // catches a list that is shifted or reversed.
            EXPECT_LT(eng::Vector3::distance(patrols->children().back()->transform().position(),
                                             layout.enemies[i].patrols.back()),
                      1e-3f);
        }
        // One frame is run so that the loaded scene is updated as well as built.
        engine.step(1 / 60.f);
    }
}

// Visits the first scene, home, the first scene again and the climb scene. Loading the first scene
// twice must not build a second root, so the builder's count stays at 1 over all four loads, and
// its child is still found once home has replaced the scene that was loaded first.
TEST_F(SceneListTest, PersistentRootIsMadeOnceAndSurvivesLoads) {
    int calls = 0;
    content::persistentRootBuilders().push_back([&](SceneObject* root) {
        ++calls;
        SceneObject::create("Manager", root);
    });
    engine.scenes().loadSceneImmediate(content::kFirstScene);
    engine.scenes().loadSceneImmediate(content::kHomeScene);
    EXPECT_NE(SceneObject::find(std::string(content::kPersistentRootName) + "/Manager"), nullptr);
    EXPECT_NE(SceneObject::findWithTag("MainCamera"), nullptr);
    engine.scenes().loadSceneImmediate(content::kFirstScene);
    engine.scenes().loadSceneImmediate(content::kClimbScene);
    content::persistentRootBuilders().pop_back();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(SceneObject::find(content::kPersistentRootName), nullptr);
    EXPECT_NE(SceneObject::find("FPS Player/Weapon Camera"), nullptr);
    EXPECT_NE(SceneObject::find("BattleMainClimb"), nullptr);
}

// Every mesh under "Map", by the path of the object that shows it.
std::vector<std::pair<std::string, eng::MeshPtr>> mapMeshes() {
    std::vector<std::pair<std::string, eng::MeshPtr>> out;
    // A lambda cannot name itself while its own type is being deduced, so it receives itself as an
    // argument, and the recursion needs the return type spelled out. Parents come before their
    // children, in child order, so two loads of one map can be compared index by index.
    auto walk = [&](auto& self, SceneObject* o, const std::string& path) -> void {
        if (auto* f = o->getComponent<eng::MeshFilter>()) out.emplace_back(path, f->sharedMesh());
        for (auto& c : o->children()) self(self, c.get(), path + "/" + c->name());
    };
    walk(walk, SceneObject::find("Map"), "Map");
    return out;
}

TEST_F(SceneListTest, AMapLoadedAgainShowsTheMeshesItsLastLoadMade) {
    const int map = content::kFirstBattleScene + 5;  // the night map: lit windows and lamps
    engine.scenes().loadSceneImmediate(map);
    const auto first = mapMeshes();
    ASSERT_GT(first.size(), 50u);
    engine.scenes().loadSceneImmediate(map);
    const auto again = mapMeshes();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].first, first[i].first);
        EXPECT_EQ(again[i].second, first[i].second) << again[i].first;  // the same mesh, not a copy
    }
    // Another map in between lets them go; a fresh build makes meshes equal
    // to the kept ones, object by object.
    engine.scenes().loadSceneImmediate(content::kFirstBattleScene);
    engine.scenes().loadSceneImmediate(map);
    const auto fresh = mapMeshes();
    ASSERT_EQ(fresh.size(), first.size());
    // first still holds the meshes of the earlier load, so they can be read here and a new mesh
    // cannot happen to reuse the address of an old one. The pointers must differ while positions,
    // colours and indices match exactly, with no tolerance: building the map has to give the same
    // result each time.
    for (size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(fresh[i].first);
        ASSERT_EQ(fresh[i].first, first[i].first);
        // Both pointers are checked before the lines below read through them.
        ASSERT_TRUE(fresh[i].second && first[i].second);
        EXPECT_NE(fresh[i].second, first[i].second);
        EXPECT_EQ(fresh[i].second->positions, first[i].second->positions);
        EXPECT_EQ(fresh[i].second->colors, first[i].second->colors);
        EXPECT_EQ(fresh[i].second->indices, first[i].second->indices);
    }
}

}  // namespace
