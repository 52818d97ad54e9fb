// The results screen: stars and unlocks, the reward figure, the rewarded bonus,
// the interstitial turn, the offer's life, the next-level button and the exits.
#include "engine/core/prefs.h"
#include "engine/ui/canvas.h"
#include "game/battle/level_result.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::test {
namespace {

// A provider whose adverts are ready at once and end as the test says.
struct InstantAds : IAdsProvider {
    AdEvent rewardedReady, bannerReady;
    bool ready = true, complete = true;
    int interstitials = 0, rewarded = 0;
    AdEvent OnRewardedVideoReady() const override { return rewardedReady; }
    void SetOnRewardedVideoReady(AdEvent e) override { rewardedReady = std::move(e); }
    AdEvent OnBannerAdReady() const override { return bannerReady; }
    void SetOnBannerAdReady(AdEvent e) override { bannerReady = std::move(e); }
    bool InterstitialAdEnabled() const override { return true; }
    void SetInterstitialAdEnabled(bool) override {}
    bool BannerAdEnabled() const override { return true; }
    void SetBannerAdEnabled(bool) override {}
    bool IsRewardedVideoReady() override { return ready; }
    void ShowRewardedVideo(const std::string&, std::function<void()> cb) override {
        ++rewarded;
        if (complete && cb) cb();
    }
    bool IsInterstitialAdReady() override { return ready; }
    void ShowInterstitialAd(const std::string&) override { ++interstitials; }
    bool IsBannerAdReady() override { return ready; }
    void ShowBannerAd(BannerPosition) override {}
    void HideBanner() override {}
};

class Results : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ads = std::make_shared<InstantAds>();
        AdsManager::Instance().SetProvider(ads);
    }
    eng::SceneObject* panel() { return results->gameObject(); }
    // The books of a finished battle (a loss shows half the level's gold).
    static BattleStats ended(bool win, int gold = 100) {
        return {.killed = 7, .total = 10, .headShots = 2, .gold = win ? gold : gold / 2,
                .outcome = win ? BattleOutcome::Won : BattleOutcome::Lost};
    }
    // Opens the screen as the battle manager does and lets the stars play out.
    void open(bool win, int gold) {
        results->enter(ended(win, gold));
        run(2.0f);
    }
    std::shared_ptr<InstantAds> ads;
};

TEST_F(Results, StarsComeFromHealthAndTime) {
    EXPECT_EQ(LevelResult::Stars(51, true), 3);
    EXPECT_EQ(LevelResult::Stars(50, true), 2);
    EXPECT_EQ(LevelResult::Stars(51, false), 2);
    EXPECT_EQ(LevelResult::Stars(50, false), 1);
}

TEST_F(Results, AWinSavesTheBestStarsAndUnlocksOnlyFromTheNewestLevel) {
    db->SetCurrentLevel(5);
    db->SetLastLevel(5);
    MapInfo m;
    m.limitTime = 2;
    timer->enterGame(m);  // all the time left: the time star
    ui->setHp(80, 0);
    open(true, 100);
    EXPECT_EQ(db->GetStarsLightAlliance(5), 3);
    EXPECT_EQ(db->GetCurrentLevel(), 6);
    int lit = 0;
    for (auto& s : results->stars) lit += s->transform().child(0)->owner()->activeSelf() ? 1 : 0;
    EXPECT_EQ(lit, 3);
    EXPECT_TRUE(shown(panel(), "win"));
    EXPECT_FALSE(shown(panel(), "lose"));
    EXPECT_TRUE(shown(panel(), "nextLevel"));
    EXPECT_EQ(textAt(panel(), "StatisticsNum/KillNum"), "7/10");
    EXPECT_EQ(textAt(panel(), "StatisticsNum/HeadShootNum"), "2");
    EXPECT_EQ(results->rewardGold, 100);

    // An older level: its stars may rise, nothing new unlocks; fewer stars never replace more.
    db->SetLastLevel(2);
    ui->setHp(30, 0);
    open(true, 100);
    EXPECT_EQ(db->GetStarsLightAlliance(2), 2);
    EXPECT_EQ(db->GetCurrentLevel(), 6);
    db->SetLastLevel(5);
    open(true, 100);
    EXPECT_EQ(db->GetStarsLightAlliance(5), 3);
}

TEST_F(Results, ALossShowsHalfTheGoldNoStarsAndThenTheButtons) {
    auto* b = battle(31);
    db->GainExtraLifeNum(-db->GetExtraLifeNum());
    db->SetCurrentLevel(4);
    db->SetLastLevel(4);
    const int gold = db->gold;
    b->lose();  // no revive left to offer: the loss results open at once
    ASSERT_TRUE(panel()->activeSelf());
    EXPECT_EQ(textAt(panel(), "StatisticsNum/GoldNum"), "15");
    EXPECT_EQ(textAt(panel(), "StatisticsNum/KillNum"), "0/10");
    EXPECT_TRUE(shown(panel(), "lose"));
    EXPECT_FALSE(shown(panel(), "restart"));
    run(0.25f);
    EXPECT_TRUE(shown(panel(), "restart"));
    EXPECT_TRUE(shown(panel(), "backHome"));
    EXPECT_FALSE(shown(panel(), "nextLevel"));  // the newest level was lost: the next one is locked
    for (auto& s : results->stars) EXPECT_FALSE(s->transform().child(0)->owner()->activeSelf());
    EXPECT_EQ(db->gold, gold);
    EXPECT_TRUE(music->loseSource->isPlaying());

    // Pressing it anyway (a stale press) does not open the locked level.
    results->nextLevelClick();
    EXPECT_EQ(db->GetLastLevel(), 4);
    EXPECT_TRUE(panel()->activeSelf());
}

TEST_F(Results, NoNextLevelAfterTheLastLevel) {
    db->SetCurrentLevel(179);
    db->SetLastLevel(179);
    open(true, 100);
    EXPECT_FALSE(shown(panel(), "nextLevel"));
    EXPECT_TRUE(shown(panel(), "restart"));
}

TEST_F(Results, TheRewardedBonusEndsAtExactlyFiveTimesTheShownGold) {
    struct Case {
        bool win;
        int gold;        // the level's gold
        int granted;     // by the video
        int finalLabel;  // five times the figure shown
    };
    for (const Case& c :
         {Case{true, 300, 1200, 1500}, Case{true, 305, 1220, 1525}, Case{false, 31, 75, 75}}) {
        SCOPED_TRACE(c.gold);
        open(c.win, c.gold);
        const int before = db->gold;
        const int shownBefore = results->shownGold();
        results->addClick();
        results->addClick();  // one video per screen
        EXPECT_EQ(ads->rewarded, 1);
        EXPECT_EQ(db->gold - before, c.granted);
        int highest = shownBefore;
        for (int i = 0; i < 300; ++i) {
            step();
            highest = std::max(highest, results->shownGold());
        }
        EXPECT_EQ(highest, c.finalLabel);  // never past the target
        EXPECT_EQ(textAt(panel(), "StatisticsNum/GoldNum"), std::to_string(c.finalLabel));
        ads->rewarded = 0;
    }
}

TEST_F(Results, ASkippedVideoGrantsNothing) {
    ads->complete = false;
    open(true, 300);
    const int before = db->gold;
    results->addClick();
    run(1.0f);
    EXPECT_EQ(db->gold, before);
    EXPECT_EQ(results->shownGold(), 300);
}

TEST_F(Results, InterstitialOnTheFirstAndThenEveryEleventhScreen) {
    std::vector<int> at;
    for (int screen = 1; screen <= 23; ++screen) {
        const int before = ads->interstitials;
        results->enter(ended(screen % 2 == 0));
        if (ads->interstitials > before) at.push_back(screen);
    }
    EXPECT_EQ(at, (std::vector<int>{1, 12, 23}));
    // Not ready on its turn: skipped for that turn of the counter.
    ads->ready = false;
    results->adsCounter = 0;
    results->enter(ended(true));
    EXPECT_EQ(results->adsCounter, 1);
    EXPECT_EQ(ads->interstitials, 3);
}

TEST_F(Results, TheOfferHidesAfterTenSecondsOrWaitsForAReadyVideo) {
    open(true, 100);
    auto* offer = panel()->findChild("addRoot");
    EXPECT_TRUE(offer->activeSelf());
    run(7.5f);
    EXPECT_TRUE(offer->activeSelf());
    EXPECT_LT(results->addRunImage->fillAmount(), 0.3f);
    run(1.0f);
    EXPECT_FALSE(offer->activeSelf());

    ads->ready = false;
    results->enter(ended(true));
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_EQ(ads->rewardedReady.size(), 1u);
    ads->rewardedReady.raise("zone");
    EXPECT_TRUE(offer->activeSelf());
    EXPECT_TRUE(ads->rewardedReady.empty());  // the handler removed itself

    results->enter(ended(true));
    EXPECT_EQ(ads->rewardedReady.size(), 1u);
    panel()->setActive(false);  // the screen goes away: its handler goes with it
    EXPECT_TRUE(ads->rewardedReady.empty());
}

TEST_F(Results, RestartAndNextLevelLoadABattleAndClearTheReviveMark) {
    battle();
    db->SetCurrentLevel(8);
    db->SetLastLevel(7);
    revive->SetReviveState(true);
    open(false, 100);
    results->reStartClick();
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_FALSE(revive->GetReviveState());
    EXPECT_TRUE(loading::instance->loadingNow());
    EXPECT_EQ(db->GetLastLevel(), 7);
    const int variant = db->GetLastMap();
    EXPECT_EQ(loading::instance->nextIndex, variant + 2);
    run(4.5f);
    EXPECT_EQ(engine.scenes().activeSceneIndex(), variant + 2);
    loading::instance->loadDone();

    battle();
    open(true, 100);
    ASSERT_TRUE(shown(panel(), "nextLevel"));
    results->nextLevelClick();
    EXPECT_EQ(db->GetLastLevel(), 8);
    EXPECT_TRUE(loading::instance->loadingNow());
}

TEST_F(Results, HomeLeavesTheBattleAndLoadsTheHomeScene) {
    auto* b = battle();
    open(false, 100);
    revive->SetReviveState(true);
    b->playerObj->setActive(true);
    auto* home = buttonAt(panel(), "backHome");
    ASSERT_NE(home, nullptr);
    home->press();
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_FALSE(revive->GetReviveState());
    EXPECT_FALSE(b->playerObj->activeSelf());
    EXPECT_EQ(results->m_canvas->renderMode(), eng::RenderMode::ScreenSpaceCamera);
    step();
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
    EXPECT_EQ(eng::Time::targetFrameRate(), 30);
}

}  // namespace
}  // namespace game::test
