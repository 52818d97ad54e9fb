#include <gtest/gtest.h>

#include <string>

#include "driver_session.h"

using nlohmann::json;

// The screens of a Normal battle, driven as a tester would: the loading panel,
// the results screen with its interstitial and rewarded bonus, next level,
// the revive offer after a loss, and the profile after each step. The
// autopilot fights the won battles; the loss is a time-out, the timer set to
// its last second.
namespace {

const std::string kSettlement = "PersistentRoot/ResultsCanvas/settlement";
const std::string kRevive = "PersistentRoot/ResultsCanvas/Revive";
const std::string kLoading = "PersistentRoot/LoadingCanvas/loading";

class BattleScreens : public ::testing::Test {
  protected:
    bool active(const std::string& path) { return s.call("find", {{"path", path}})["activeInHierarchy"]; }
    std::string text(const std::string& path) {
        return s.call("get", {{"path", path}, {"component", "Text"}, {"field", "text"}});
    }
    int pref(const std::string& key) {
        json v = s.call("prefs_get", {{"key", key}});
        return v.is_null() ? -1 : v.get<int>();
    }
    // Waits through the loading panel of a load that has just started.
    void waitForLoad() {
        ASSERT_TRUE(active(kLoading));
        const int target =
            s.call("get", {{"path", kLoading}, {"component", "loading"}, {"field", "nextIndex"}});
        const int before = s.call("hello")["scene"]["index"];
        s.call("advance", {{"seconds", 3.9}});
        EXPECT_EQ(s.call("get", {{"path", kLoading}, {"component", "loading"}, {"field", "count"}}), 92);
        EXPECT_EQ(s.call("hello")["scene"]["index"], before);  // held until 4 s
        s.call("advance", {{"seconds", 0.3}});
        EXPECT_EQ(s.call("hello")["scene"]["index"], target);
        EXPECT_FALSE(active(kLoading));
    }
    // Starts level n as the home screen's play button does.
    void startLevel(int n) {
        s.call("start_level", {{"level", n}});
        waitForLoad();
    }
    // The autopilot fights the battle through the input record until it is won.
    void winBattle() {
        s.call("autopilot", {{"on", true}});
        for (int i = 0; i < 1200; ++i) {
            if (s.call("battle")["bWin"]) {
                s.call("autopilot", {{"on", false}});
                return;
            }
            s.call("advance", {{"seconds", 0.5}});
        }
        FAIL() << "the autopilot did not win the level";
    }
    // The results screen after a win: 1.5 s of half-speed game time, then the stars.
    void waitForResults() {
        s.call("advance", {{"seconds", 3.5}});
        ASSERT_TRUE(active(kSettlement));
    }
    void timeOut() {
        s.call("set", {{"path", "PersistentRoot/StatusCanvas/topTime"},
                       {"component", "topTime"},
                       {"field", "minute"},
                       {"value", 0}});
        s.call("set", {{"path", "PersistentRoot/StatusCanvas/topTime"},
                       {"component", "topTime"},
                       {"field", "second"},
                       {"value", 1}});
        s.call("advance", {{"seconds", 2.2}});
    }
    DriverSession s{{"--seed", "5"}};
};

TEST_F(BattleScreens, WinNextLevelLossReviveWin) {
    s.call("ads", {{"ready", true}, {"outcome", "completed"}});
    s.call("frames", {{"n", 3}});
    const int lives = pref("ExtraLifeNum") < 0 ? 5 : pref("ExtraLifeNum");

    // Level 1: won. The first results screen brings an interstitial.
    startLevel(1);
    json field = s.call("battle");
    ASSERT_FALSE(field["explosives"].empty()) << "cans and crates on the map";
    EXPECT_EQ(field["explosives"][0]["hitPoints"], 100);
    EXPECT_TRUE(field["explosives"][0]["alive"]);
    EXPECT_TRUE(field["pickups"].is_array());
    EXPECT_TRUE(field["numbers"].is_array());
    winBattle();
    waitForResults();
    EXPECT_TRUE(active(kSettlement + "/win"));
    EXPECT_EQ(text(kSettlement + "/StatisticsNum/GoldNum"), "300");
    json ads = s.call("ads");
    ASSERT_TRUE(ads["showing"].is_object());
    EXPECT_EQ(ads["showing"]["kind"], "interstitial");
    // The level's 300, and 100 for each gold pickup the autopilot walked over.
    EXPECT_GE(pref("gold"), 300);
    EXPECT_EQ((pref("gold") - 300) % 100, 0);
    EXPECT_EQ(pref("Level_Alliance"), 1);  // level 2 unlocked
    EXPECT_GE(pref("Stars_Alliance_0"), 1);
    EXPECT_EQ(pref("KillEnemyNum"), 8);
    s.call("advance", {{"seconds", 5.5}});  // the interstitial runs out
    EXPECT_TRUE(s.call("ads")["showing"].is_null());

    // Next level: the loading panel again, on level 2.
    ASSERT_TRUE(active(kSettlement + "/nextLevel"));
    EXPECT_TRUE(s.call("press", {{"path", kSettlement + "/nextLevel"}})["hit"]);
    EXPECT_FALSE(active(kSettlement));
    EXPECT_EQ(pref("Last_Level_Alliance"), 1);
    waitForLoad();
    EXPECT_EQ(text("PersistentRoot/StatusCanvas/topLeftBattleUI/enemy/Text").substr(0, 2), "0/");

    // Lost on time: the revive offer, accepted.
    timeOut();
    ASSERT_TRUE(active(kRevive));
    EXPECT_FALSE(active(kSettlement));
    EXPECT_EQ(text(kRevive + "/textLifeNum"), "x " + std::to_string(lives));
    EXPECT_TRUE(s.call("press", {{"path", kRevive + "/buttonRevive"}})["hit"]);
    s.call("advance", {{"seconds", 1.2}});
    EXPECT_FALSE(active(kRevive));
    EXPECT_EQ(pref("ExtraLifeNum"), lives - 1);
    EXPECT_FALSE(s.call("battle")["bPlayerDie"]);
    EXPECT_EQ(text("PersistentRoot/StatusCanvas/topTime/Text").substr(1), ":00");  // the full limit again

    // And won after all; the rewarded video makes the gold five times the figure.
    const int goldBefore = pref("gold");
    winBattle();
    waitForResults();
    const std::string figure = text(kSettlement + "/StatisticsNum/GoldNum");
    const int levelGold = std::stoi(figure);
    const int goldAfterWin = pref("gold");
    EXPECT_GE(goldAfterWin, goldBefore + levelGold);
    EXPECT_EQ((goldAfterWin - goldBefore - levelGold) % 100, 0) << "the rest from gold pickups";
    EXPECT_TRUE(s.call("ads")["showing"].is_null());  // the next interstitial is eleven screens away
    ASSERT_TRUE(active(kSettlement + "/addRoot"));
    EXPECT_TRUE(s.call("press", {{"path", kSettlement + "/addRoot/addButton"}})["hit"]);
    s.call("advance", {{"seconds", 6.0}});
    EXPECT_TRUE(s.call("ads")["showing"].is_null());
    EXPECT_EQ(pref("gold"), goldAfterWin + 4 * levelGold);
    s.call("advance", {{"seconds", 3.0}});
    EXPECT_EQ(text(kSettlement + "/StatisticsNum/GoldNum"), std::to_string(5 * levelGold));
    EXPECT_EQ(pref("Level_Alliance"), 2);
}

TEST_F(BattleScreens, ExpiredReviveLossThenSecondLossSkipsTheOffer) {
    s.call("frames", {{"n", 3}});
    startLevel(1);
    timeOut();
    ASSERT_TRUE(active(kRevive));
    s.call("advance", {{"seconds", 5.5}});  // let the offer run out
    EXPECT_FALSE(active(kRevive));
    ASSERT_TRUE(active(kSettlement));
    EXPECT_TRUE(active(kSettlement + "/lose"));
    EXPECT_EQ(text(kSettlement + "/StatisticsNum/GoldNum"), "150");
    s.call("advance", {{"seconds", 0.5}});
    EXPECT_FALSE(active(kSettlement + "/nextLevel"));  // level 2 is still locked
    EXPECT_LE(pref("Level_Alliance"), 0);              // nothing unlocked (absent or 0)

    // The first results screen's interstitial covers the screen until it ends.
    EXPECT_EQ(s.call("ads")["showing"]["kind"], "interstitial");
    EXPECT_FALSE(s.call("press", {{"path", kSettlement + "/restart"}})["hit"] && !active(kSettlement));
    s.call("advance", {{"seconds", 5.0}});
    ASSERT_TRUE(active(kSettlement));

    // Restart: the same level through the loading panel; the revive is on offer again.
    EXPECT_TRUE(s.call("press", {{"path", kSettlement + "/restart"}})["hit"]);
    waitForLoad();
    timeOut();
    ASSERT_TRUE(active(kRevive));
    EXPECT_TRUE(s.call("press", {{"path", kRevive + "/buttonRevive"}})["hit"]);
    s.call("advance", {{"seconds", 1.2}});
    timeOut();  // lost again in the same battle: straight to the results
    EXPECT_FALSE(active(kRevive));
    EXPECT_TRUE(active(kSettlement));
}

// The pause button opens the settings over a paused battle; the driver sets
// the panel as a touch would; "close" resumes; "back" goes home with the
// interstitial of the way home.
TEST_F(BattleScreens, PauseSettingsResumeAndBackHome) {
    // Set when the interface was made, before any battle, the panel never opened.
    json set = s.call("settings");
    EXPECT_FALSE(set["open"]);
    EXPECT_EQ(set["N"], 20);
    EXPECT_NEAR(set["sensitivity"].get<double>(), 1.2, 1e-6);
    EXPECT_FALSE(s.request({{"cmd", "settings"}, {"slider", 0.5}})["ok"]) << "closed: nothing to touch";

    s.call("ads", {{"ready", true}});
    startLevel(1);
    s.call("advance", {{"seconds", 1.0}});
    EXPECT_TRUE(s.call("press", {{"path", "UI Canvas/battleUI/topRight/Button"}})["hit"]);
    s.call("frames", {{"n", 1}});
    set = s.call("settings");
    ASSERT_TRUE(set["open"]);
    EXPECT_EQ(s.call("battle")["timeScale"], 0.0);
    EXPECT_FALSE(active("UI Canvas"));
    EXPECT_FALSE(s.request({{"cmd", "settings"}, {"slider", 2}})["ok"]);
    EXPECT_FALSE(s.request({{"cmd", "settings"}, {"assist", "off"}})["ok"]);

    set = s.call("settings", {{"slider", 0.29}, {"assist", false}, {"vibrate", false}});
    EXPECT_EQ(set["N"], 29);
    EXPECT_NEAR(set["sensitivity"].get<double>(), 1.65, 1e-5);
    EXPECT_FALSE(set["assist"]);
    EXPECT_EQ(pref("AimAssist"), 0);
    EXPECT_EQ(pref("Vibrate"), 0);
    EXPECT_EQ(s.call("state")["assist"]["on"], false);

    EXPECT_TRUE(s.call("press", {{"path", set["paths"]["close"]}})["hit"]);
    s.call("frames", {{"n", 1}});
    EXPECT_FALSE(s.call("settings")["open"]);
    EXPECT_EQ(s.call("battle")["timeScale"], 1.0);
    EXPECT_TRUE(active("UI Canvas"));

    // Home, and once more from a second battle.
    for (int round = 0; round < 2; ++round) {
        if (round > 0) {
            startLevel(1);
            s.call("advance", {{"seconds", 1.0}});
        }
        EXPECT_TRUE(s.call("press", {{"path", "UI Canvas/battleUI/topRight/Button"}})["hit"]);
        const json before = s.call("ads");
        EXPECT_TRUE(s.call("press", {{"path", set["paths"]["back"]}})["hit"]);
        s.call("frames", {{"n", 2}});
        EXPECT_EQ(s.call("hello")["scene"]["index"], 1);
        EXPECT_FALSE(s.call("settings")["open"]);
        EXPECT_EQ(s.call("battle")["timeScale"], 1.0);
        // The way home asks for its interstitial (the network's own pacing then holds the second).
        if (round == 0) {
            EXPECT_GT(s.call("ads")["requests"], before["requests"]);
        }
    }
}

TEST_F(BattleScreens, AdsCommandRefusesBadValues) {
    EXPECT_FALSE(s.request({{"cmd", "ads"}, {"outcome", "sometimes"}})["ok"]);
    EXPECT_FALSE(s.request({{"cmd", "autopilot"}, {"on", 1}})["ok"]);
    EXPECT_FALSE(s.request({{"cmd", "start_level"}, {"level", 0}})["ok"]);
    json r = s.call("ads", {{"ready", false}});
    EXPECT_EQ(r["request"], "noad");
}

}  // namespace
