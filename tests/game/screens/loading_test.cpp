// The loading panel: dots over time, the held scene, handing dots back, re-entry.
#include "game/battle/loading.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/game_object_pool_manager.h"
#include "game/battle/pool_behaviour.h"

namespace {

using game::loading;

// Panel, pools and dot template hang under a root that scene loads do not destroy, because the
// panel has to stay alive across the very switch it performs. The scenes are empty; the tests look
// at their indexes.
class LoadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& scenes = engine.scenes();
        scenes.registerScene(0, "first", [] {});
        scenes.registerScene(1, "ui", [] {});
        scenes.registerScene(2, "battle0", [] {});
        scenes.registerScene(3, "battle1", [] {});
        scenes.loadSceneImmediate(0);
        auto* root = eng::SceneObject::create("PersistentRoot");
        engine.scenes().dontDestroyOnLoad(root);
        auto* panel = eng::SceneObject::create("loading", root);
        auto* dots = eng::SceneObject::create("root", panel);
        panel_ = panel->addComponent<loading>();
        panel_->root = dots;
        // The game's pools with a dot template: dots handed back wait in the "LoadingPoint" pool.
        auto* pools = eng::SceneObject::create("Pools", root);
        manager_ = pools->addComponent<game::GameObjectPoolManager>();
        auto* facade = pools->addComponent<game::PoolBehaviour>();
        auto* dot = eng::SceneObject::create("LoadingPoint", root);
        dot->setActive(false);
        facade->loadingPointPrefab = dot;
        // A full row is 92 dots, so a limit of 200 leaves room for all of them to wait in the
        // pool.
        manager_->CreatGameObjectPool(game::PoolBehaviour::loadingPointPoolName, dot, &dots->transform())
            ->SetMaxCount(200);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(1.0f / 60.0f);
    }
    int given() const { return manager_->GetPoolCount(game::PoolBehaviour::loadingPointPoolName); }
    eng::Engine engine;
    loading* panel_ = nullptr;
    game::GameObjectPoolManager* manager_ = nullptr;
};

TEST_F(LoadingTest, DotsFillInThreeNineSecondsAndTheSceneWaitsForFour) {
    EXPECT_FALSE(panel_->gameObject()->activeSelf());  // hidden from creation
    panel_->loadScane(2);
    EXPECT_TRUE(panel_->gameObject()->activeSelf());
    // Half of the 3.9 s gives half of the row: 92 * 1.95 / 3.9 = 46.
    frames(117);  // 1.95 s
    EXPECT_EQ(panel_->count, 46);
    EXPECT_EQ(panel_->liveDots(), 46);
    frames(117);  // 3.9 s
    EXPECT_EQ(panel_->count, 92);
    // 239 frames are 3.98 s and five more make 4.07 s, so the two scene checks sit on either side
    // of the four-second mark.
    frames(5);  // 3.98 s
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 0);
    EXPECT_EQ(panel_->list.size(), 92u);
    frames(5);
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 2);
    // Dot i sits at (10 i - 455, 0).
    auto* last = panel_->list.back().get();
    ASSERT_NE(last, nullptr);
    // The last dot has i = 91: 910 - 455 = 455. The first is at -455, so the row is centred.
    EXPECT_NEAR(eng::RectTransform::of(last)->anchoredPosition().x, 10.0f * 91 - 455.0f, 1e-3f);
}

TEST_F(LoadingTest, DoneHandsEveryDotBackAndEmptiesTheList) {
    panel_->loadScane(2);
    frames(250);
    panel_->loadDone();
    EXPECT_FALSE(panel_->gameObject()->activeSelf());
    EXPECT_EQ(given(), 92);
    EXPECT_TRUE(panel_->list.empty());

    // The next load starts from an empty row (taken from the pool again); a
    // dot destroyed meanwhile is skipped.
    panel_->loadScane(3);
    frames(60);
    const int placed = static_cast<int>(panel_->list.size());
    ASSERT_GT(placed, 2);
    panel_->list[1]->destroyImmediate();
    frames(200);
    panel_->loadDone();
    // The second row reuses the 92 pooled dots. One was destroyed while in the row, so 91 return,
    // and its emptied list entry is passed over.
    EXPECT_EQ(given(), 91);
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 3);
}

TEST_F(LoadingTest, ALoadDuringALoadIsIgnored) {
    panel_->loadScane(2);
    frames(60);
    // Turned away while the first load runs, so the target index and the row of dots both stay
    // those of scene 2.
    panel_->loadScane(3);
    EXPECT_EQ(panel_->nextIndex, 2);
    frames(200);
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 2);
    frames(30);
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 2);
    EXPECT_EQ(panel_->list.size(), 92u);  // one row, not two
}

TEST_F(LoadingTest, UnknownScenesAndScenesWithoutABattleDoNotStrandThePanel) {
    // No scene has index 42. The panel has to stay hidden and not loading, otherwise the next load
    // would be ignored as a second one.
    panel_->loadScane(42);
    EXPECT_FALSE(panel_->gameObject()->activeSelf());
    EXPECT_FALSE(panel_->loadingNow());

    eng::Time::setTimeScale(0.0f);  // a paused game does not hold the load
    panel_->loadScane(1);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    frames(250);
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
    EXPECT_TRUE(panel_->gameObject()->activeSelf());
    // The panel stays up after the switch to wait for loadDone; without that call it closes by
    // itself within these 11 s and still hands its dots back.
    frames(60 * 11);  // nobody calls loadDone in that scene
    EXPECT_FALSE(panel_->gameObject()->activeSelf());
    EXPECT_EQ(given(), 92);
}

}  // namespace
