/*
 * Builds a running engine for each test, with the profile and the screens under one persistent
 * root, and keeps plain pointers to their components. SetUp clears the shared state, registers
 * scenes and templates, builds the objects between beginConstruction and endConstruction, and
 * steps one frame before it reads the screens' static instance pointers. A test then calls
 * battle() for a manager and a player in the active scene, and moves time on with step() and
 * run(). Log messages of a level other than Info gather in problems.
 */
#pragma once
// A persistent root with the profile and every screen of content/screens
// (status panels, loading, results, revive, test advert, music), a build list
// of empty scenes, and a battle manager that starts no battle by itself (the tests set its level).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/screens/screens.h"
#include "content/screens/screens_setup.h"
#include "content/templates/templates.h"
#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/battle_m.h"
#include "game/battle/loading.h"
#include "game/battle/revive.h"
#include "game/battle/settlement.h"
#include "game/battle/smallmap.h"
#include "game/battle/top_left_battle_ui.h"
#include "game/battle/top_time.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/services/ad_sdk/ad_sdk.h"
#include "game/services/ads_manager.h"
#include "game/services/tapsell_ads.h"
#include "kit/fps_player.h"

namespace game::test {

class ScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Preferences, the random seed, LastDataManager and the ad services are shared by the
        // whole process, so values left by an earlier test would otherwise reach this one.
        eng::Prefs::deleteAll();
        eng::Random::seed(11);
        LastDataManager::Reset();
        AdsManager::Instance().SetProvider(nullptr);
        adsdk::AdSdk::get().reset();
        eng::Time::state().realtimeSinceStartup = 1000.0;  // far from the last advert
        logId = eng::log::addListener([this](eng::LogLevel l, const std::string& m) {
            if (l != eng::LogLevel::Info) problems.push_back(m);
        });

        auto& scenes = engine.scenes();
        scenes.registerScene(0, "first", [] {});
        scenes.registerScene(1, "ui", [] {});
        // Build indices 2 to 7 become "battle0" to "battle5": the number in the name is the index
        // less two.
        for (int i = 2; i <= 7; ++i) scenes.registerScene(i, "battle" + std::to_string(i - 2), [] {});
        scenes.loadSceneImmediate(0);
        content::registerTemplates();

        engine.beginConstruction();
        root = eng::SceneObject::create("PersistentRoot");
        scenes.dontDestroyOnLoad(root);
        db = root->addComponent<dataBase>();
        content::screens::buildMusic(root);
        content::screens::buildStatusPanels(root);
        content::screens::buildResultsCanvas(root);
        content::screens::buildLoadingPanel(root);
        content::screens::buildAdCanvas(root);
        engine.endConstruction();
        step();
        ui = topLeftBattleUI::m_this.get();
        timer = topTime::m_this.get();
        map = smallmap::m_this.get();
        results = settlement::m_this.get();
        revive = Revive::instance.get();
        music = bgmusicM::instance.get();
        // When this fails, gtest skips the test body, so tests can use these pointers unchecked.
        // The player is not among them: it stays null until battle() is called.
        ASSERT_TRUE(ui && timer && map && results && revive && music && db);
    }
    void TearDown() override {
        // The listener captures this fixture, so it has to go before the fixture does.
        eng::log::removeListener(logId);
        AdsManager::Instance().SetProvider(nullptr);
        adsdk::AdSdk::get().reset();
        LastDataManager::Reset();
        eng::Time::setTimeScale(1.0f);
    }

    void step() { engine.step(1.0f / 60.0f); }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame: run(0.55f) is 33 steps. Plain truncation could
        // drop a frame when the product lands just under a whole number.
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) step();
    }

    // A battle manager with a level row and a player, in the active scene.
    battleM* battle(int gold = 300, int total = 10, float limitMinutes = 2.0f) {
        // The mode has to be NONE before the component exists and takes its first step. It becomes
        // NORMAL only after the level row and the player are in place.
        LastDataManager::gameMode = GameMode::NONE;
        LastDataManager::bPlayerDie = LastDataManager::bWin = false;
        auto* o = eng::SceneObject::create("battleM");
        auto* b = o->addComponent<battleM>();
        step();  // its start: no mode yet, so no battle begins by itself
        auto* p = eng::SceneObject::create("FPS Player");
        // Points the fixture at the newest player; after a second battle() the first one is no
        // longer reached through this member.
        player = p->addComponent<kit::FPSPlayer>();
        b->playerObj = p;
        b->m_FPSPlayer = player;
        b->mapCurrent.gold = gold;
        b->mapCurrent.enemyCountAll = total;
        b->stats.total = total;
        b->mapCurrent.everyLivingCount = 4;
        b->mapCurrent.limitTime = limitMinutes;
        b->hasMap = true;
        LastDataManager::gameMode = GameMode::NORMAL;
        step();
        return b;
    }

    eng::Button* buttonAt(eng::SceneObject* from, const char* path) {
        auto* o = from->findChild(path);
        return o ? o->getComponent<eng::Button>() : nullptr;
    }
    std::string textAt(eng::SceneObject* from, const char* path) {
        auto* o = from->findChild(path);
        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
    // An active child of a hidden panel counts as not shown.
    bool shown(eng::SceneObject* from, const char* path) {
        auto* o = from->findChild(path);
        return o && o->activeInHierarchy();
    }

    // Declared first, so it is destroyed after the members below. The pointers only borrow objects
    // and are not deleted here.
    eng::Engine engine;
    eng::SceneObject* root = nullptr;
    dataBase* db = nullptr;
    topLeftBattleUI* ui = nullptr;
    topTime* timer = nullptr;
    smallmap* map = nullptr;
    settlement* results = nullptr;
    Revive* revive = nullptr;
    bgmusicM* music = nullptr;
    kit::FPSPlayer* player = nullptr;
    std::vector<std::string> problems;
    int logId = 0;
};

}  // namespace game::test
