/*
 * Loads scenes through the scene manager and checks when the old one goes, when the new one wakes
 * and what survives. Builders registered under an index create a scene's objects when it is
 * loaded; Recorder components and SceneWatcher write to one log, so the order between object
 * callbacks and system hooks can be compared. An immediate load acts inside the call, while
 * loadScene and loadSceneAsync need frames to take effect. Boss keeps a static instance that shows
 * whether destruction really reached it.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

using namespace eng;
using namespace core_test;

namespace {

class Boss : public Component {
    VS_COMPONENT(Boss)
    static Boss* instance;
    void onCreate() override { instance = this; }
    void onDestroy() override {
        // A Boss may be replaced by a later one before it dies, so it clears the pointer only if
        // it still holds it.
        if (instance == this) instance = nullptr;
    }
};
Boss* Boss::instance = nullptr;

// Records scene hooks of the systems.
struct SceneWatcher : EngineSystem {
    void onSceneUnloading() override { note("system.unloading"); }
    void onSceneLoaded() override { note("system.loaded"); }
};

struct SceneTest : CoreTest {
    SceneManager& scenes = engine.scenes();
    SceneTest() {
        // The builder is just stored here and runs on each load, so no object exists until a test
        // loads the scene.
        scenes.registerScene(0, "Start", [] {
            SceneObject* root = SceneObject::create("UI Canvas");
            root->addComponent<Recorder>("ui");
            root->addComponent<Boss>();
        });
        scenes.registerScene(1, "Home", [] {
            SceneObject* home = SceneObject::create("home");
            home->addComponent<Recorder>("home");
            // An object removed when the scene goes away spawns one more on its way out.
            home->addComponent<Recorder>("spawner")->atDestroy = [](Recorder&) {
                // Runs while the scene is being torn down, so the unload cannot work from a fixed
                // list: the new object has to be removed too, before the next scene is built.
                SceneObject::create("debris")->addComponent<Recorder>("debris");
            };
        });
        scenes.registerScene(2, "Battle",
                             [] { SceneObject::create("battleM")->addComponent<Recorder>("battle"); });
    }
};

}  // namespace

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrameAndReplacesTheScene) {
    EXPECT_EQ(scenes.activeSceneIndex(), -1);
    // Asking for the system is enough to bring it into the engine, and it has to happen before the
    // load or the first hooks would be missed.
    engine.system<SceneWatcher>();
    scenes.loadSceneImmediate(1);
    EXPECT_EQ(scenes.activeSceneName(), "Home");
    EXPECT_EQ(take(), (Calls{"system.unloading", "home.create", "home.enable", "spawner.create",
                             "spawner.enable", "system.loaded"}));
    SceneObject* old = SceneObject::find("home");
    ASSERT_NE(old, nullptr);
    Ref<SceneObject> oldRef(old);

    // getComponent returns the first match, so this is the "home" recorder and not "spawner". The
    // request comes from inside a frame callback, the case where switching at once would pull
    // objects out from under the running loop.
    old->getComponent<Recorder>()->atFrame = [&](Recorder&) { scenes.loadScene(2); };
    frames();
    // The whole frame runs in the old scene; its objects go with onDestroy, then the new one wakes.
    EXPECT_EQ(take(),
              (Calls{"home.start", "spawner.start", "home.frame", "spawner.frame", "home.late",
                     "spawner.late", "system.unloading", "home.disable", "home.destroy", "spawner.disable",
                     "spawner.destroy", "debris.create", "debris.enable", "debris.disable", "debris.destroy",
                     "battle.create", "battle.enable", "system.loaded"}));
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(scenes.activeSceneIndex(), 2);
    EXPECT_EQ(scenes.activeSceneName(), "Battle");
    EXPECT_EQ(SceneObject::find("debris"), nullptr);
    frames();
    EXPECT_EQ(take(), (Calls{"battle.start", "battle.frame", "battle.late"}));
    // The single component is the battle recorder, so nothing of the old scene, debris included,
    // is still registered.
    EXPECT_EQ(engine.liveComponentCount(), 1u);

    scenes.loadScene(7);  // not in the build list: logged, nothing happens
    frames();
    EXPECT_EQ(scenes.activeSceneIndex(), 2);
}

TEST_F(SceneTest, PersistentObjectsSurviveLoadsAndManagersOfOldScenesAreCleared) {
    scenes.loadSceneImmediate(0);
    SceneObject* ui = SceneObject::find("UI Canvas");
    ASSERT_NE(ui, nullptr);
    scenes.dontDestroyOnLoad(ui);
    SceneObject* battleOnly = SceneObject::create("level");
    // This second Boss takes the instance over from the one on the UI object. When the level is
    // unloaded the pointer becomes null, although the first Boss lives on in the persistent scene.
    battleOnly->addComponent<Boss>();
    EXPECT_EQ(Boss::instance, battleOnly->getComponent<Boss>());
    take();
    scenes.loadScene(2);
    frames();
    EXPECT_EQ(Boss::instance, nullptr);
    EXPECT_EQ(SceneObject::find("UI Canvas"), ui);  // lookups search the persistent scene too
    EXPECT_EQ(ui->scene(), scenes.persistentScene());
    EXPECT_EQ(SceneObject::find("level"), nullptr);
    frames();
    Calls calls = take();
    // Looks for the entry alone, since this test is about the object still being updated and not
    // about its order among the others.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ui.frame"), calls.end());
    // A child of a persistent object moves the whole root.
    SceneObject* child = SceneObject::create("child", SceneObject::find("battleM"));
    scenes.dontDestroyOnLoad(child);
    EXPECT_EQ(SceneObject::find("battleM")->scene(), scenes.persistentScene());
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    scenes.loadSceneImmediate(1);
    auto op = scenes.loadSceneAsync(2);
    // Must be cleared before the frames below run; otherwise the load would be free to finish by
    // itself.
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        frames();
        progress.push_back(op->progress);
    }
    // Progress grows by 0.3 a frame and stops at 0.9: 0.3, 0.6, 0.9, then 0.9 for the remaining
    // frames. The last step to 1 comes with the activation.
    EXPECT_NEAR(progress[0], 0.3f, 1e-5f);
    EXPECT_NEAR(progress[1], 0.6f, 1e-5f);
    for (size_t i = 2; i < progress.size(); ++i) EXPECT_NEAR(progress[i], 0.9f, 1e-5f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(scenes.activeSceneName(), "Home");
    op->allowSceneActivation = true;
    frames();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(scenes.activeSceneName(), "Battle");

    // An unknown index still returns an operation, already done, so a caller that waits on it does
    // not hang. The active scene stays as it was.
    auto bad = scenes.loadSceneAsync(42);
    EXPECT_TRUE(bad->isDone);
    frames();
    EXPECT_EQ(scenes.activeSceneName(), "Battle");
}

TEST_F(SceneTest, ShuttingDownDestroysEverythingLoaded) {
    {
        Engine e;
        e.scenes().registerScene(0, "Start", [] { SceneObject::create("m")->addComponent<Boss>(); });
        e.scenes().loadSceneImmediate(0);
        // Moving the object to the persistent scene makes this the harder case: it outlives scene
        // loads, but must not outlive the engine.
        e.scenes().dontDestroyOnLoad(SceneObject::find("m"));
        EXPECT_NE(Boss::instance, nullptr);
    }
    EXPECT_EQ(Boss::instance, nullptr);
}
