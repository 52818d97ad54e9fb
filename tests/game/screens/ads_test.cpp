// The ads facade, the provider over our ad SDK, the SDK itself and the driver's "ads" command.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/driver_commands.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/data/last_data_manager.h"
#include "game/services/ad_sdk/ad_sdk.h"
#include "game/services/ad_sdk/ad_sdk_driver.h"
#include "game/services/ads_manager.h"
#include "game/services/banner_control.h"
#include "game/services/tapsell_ads.h"

namespace {

using game::AdsManager;
using game::BannerPosition;
using game::TapsellAds;
namespace adsdk = game::adsdk;

// A provider that records what the facade forwards.
struct FakeProvider : game::IAdsProvider {
    // The getters return these lists by value and the setters replace them whole; tests raise the
    // events and count the handlers on these fields directly.
    game::AdEvent rewardedReady, bannerReady;
    bool interstitialEnabled = true, bannerEnabled = true, ready = true;
    std::vector<std::string> calls;
    game::AdEvent OnRewardedVideoReady() const override { return rewardedReady; }
    void SetOnRewardedVideoReady(game::AdEvent e) override { rewardedReady = std::move(e); }
    game::AdEvent OnBannerAdReady() const override { return bannerReady; }
    void SetOnBannerAdReady(game::AdEvent e) override { bannerReady = std::move(e); }
    bool InterstitialAdEnabled() const override { return interstitialEnabled; }
    void SetInterstitialAdEnabled(bool b) override { interstitialEnabled = b; }
    bool BannerAdEnabled() const override { return bannerEnabled; }
    void SetBannerAdEnabled(bool b) override { bannerEnabled = b; }
    bool IsRewardedVideoReady() override { return ready; }
    // Calls back before it returns, as if the advert had been watched to the end at once, and
    // skips an empty callback.
    void ShowRewardedVideo(const std::string& place, std::function<void()> cb) override {
        calls.push_back("rewarded:" + place);
        if (cb) cb();
    }
    bool IsInterstitialAdReady() override { return ready; }
    void ShowInterstitialAd(const std::string& place) override { calls.push_back("interstitial:" + place); }
    bool IsBannerAdReady() override { return ready; }
    void ShowBannerAd(BannerPosition p) override {
        calls.push_back("banner:" + std::to_string(static_cast<int>(p)));
    }
    void HideBanner() override { calls.push_back("hide"); }
};

// Keeps the log lines written during its lifetime. The listener holds this object's address, so
// the object has to stay where it was built until its destructor removes the listener by id.
struct LogCapture {
    std::vector<std::pair<eng::LogLevel, std::string>> lines;
    int id;
    LogCapture() {
        id = eng::log::addListener(
            [this](eng::LogLevel l, const std::string& m) { lines.emplace_back(l, m); });
    }
    ~LogCapture() { eng::log::removeListener(id); }
    // Level and whole text must both match, down to the double spaces that some of the provider's
    // lines contain.
    bool has(eng::LogLevel level, const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](auto& l) { return l.first == level && l.second == text; });
    }
    int count(const std::string& text) const {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.second == text; }));
    }
};

// The facade and the SDK are shared instances that outlive a single test, so both are cleared
// before and after each one. Engine frames move the SDK on; until one runs, a request stays
// unanswered.
class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AdsManager::Instance().SetProvider(nullptr);
        adsdk::AdSdk::get().reset();
        eng::Time::state().realtimeSinceStartup = 1000.0;  // far from the last advert
        game::LastDataManager::Reset();
    }
    void TearDown() override {
        AdsManager::Instance().SetProvider(nullptr);
        adsdk::AdSdk::get().reset();
    }
    // Runs frames for that many seconds (the SDK answers and counts down in them).
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not
        // lose one: 0.5 s gives 30.5, cut to 30 frames.
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.step(1.0f / 60.0f);
    }
    // Initialize puts the provider into the facade, and the cast fetches it back as its own type,
    // for state the facade does not offer. The result is null when the installed provider is of
    // another type.
    TapsellAds* installTapsell() {
        TapsellAds::Initialize();
        return dynamic_cast<TapsellAds*>(AdsManager::Instance().provider());
    }
    eng::Engine engine;
};

TEST_F(AdsTest, WithoutProviderEverythingIsFalseOrIgnored) {
    auto& ads = AdsManager::Instance();
    EXPECT_FALSE(ads.IsRewardedVideoReady());
    EXPECT_FALSE(ads.IsInterstitialAdReady());
    EXPECT_FALSE(ads.IsBannerAdReady());
    EXPECT_FALSE(ads.InterstitialAdEnabled());
    EXPECT_FALSE(ads.BannerAdEnabled());
    bool rewarded = false;
    ads.ShowRewardedVideo("settlement", [&] { rewarded = true; });
    ads.ShowInterstitialAd("settlement");
    ads.ShowBannerAd(BannerPosition::Top);
    ads.HideBanner();
    EXPECT_FALSE(rewarded);

    // Reading gives an empty list; writing one is ignored.
    EXPECT_TRUE(ads.OnRewardedVideoReady().empty());
    // The list written here holds one handler, so the empty list read afterwards shows that the
    // write was dropped and not stored in the facade.
    game::AdEvent ev;
    ev.add([](const std::string&) {});
    ads.SetOnRewardedVideoReady(ev);
    EXPECT_TRUE(ads.OnRewardedVideoReady().empty());
    EXPECT_FALSE(ads.SubscribeBannerAdReady([](const std::string&) {}).active());
}

TEST_F(AdsTest, SwitchesGateInterstitialsAndBannersButNotRewardedVideos) {
    auto fake = std::make_shared<FakeProvider>();
    auto& ads = AdsManager::Instance();
    ads.SetProvider(fake);
    fake->interstitialEnabled = false;
    fake->bannerEnabled = false;
    EXPECT_FALSE(ads.IsInterstitialAdReady());
    EXPECT_FALSE(ads.IsBannerAdReady());
    EXPECT_TRUE(ads.IsRewardedVideoReady());
    ads.ShowInterstitialAd("settlement");
    ads.ShowBannerAd(BannerPosition::Top);
    ads.HideBanner();
    ads.ShowRewardedVideo("home_ui", nullptr);
    // Comparing the whole list also shows that HideBanner was held back by the banner switch, not
    // just the two show calls.
    EXPECT_EQ(fake->calls, std::vector<std::string>{"rewarded:home_ui"});

    fake->interstitialEnabled = true;
    fake->bannerEnabled = true;
    EXPECT_TRUE(ads.IsInterstitialAdReady());
    ads.ShowInterstitialAd("settlement");
    ads.ShowBannerAd(BannerPosition::Bottom);
    EXPECT_EQ(fake->calls.back(), "banner:2");
    EXPECT_EQ(fake->calls[1], "interstitial:settlement");
}

// A subscription owns one handler in the provider's list and takes it out on reset, at the end of
// its scope, or from inside the handler itself.
TEST_F(AdsTest, SubscriptionsRemoveTheirHandlerWhenResetDestroyedOrCalled) {
    auto fake = std::make_shared<FakeProvider>();
    auto& ads = AdsManager::Instance();
    ads.SetProvider(fake);
    int calls = 0;
    {
        auto sub = ads.SubscribeRewardedVideoReady([&](const std::string&) { ++calls; });
        EXPECT_EQ(fake->rewardedReady.size(), 1u);
        game::AdSubscription copy = sub;  // a copied component must not own the original's handler
        EXPECT_FALSE(copy.active());
        fake->rewardedReady.raise("zone");
        EXPECT_EQ(calls, 1);
    }
    EXPECT_TRUE(fake->rewardedReady.empty());  // gone with its owner

    // A handler that removes itself while the event runs; the others still run.
    game::AdSubscription once;
    int others = 0;
    // The lambda captures the variable by reference, so it is declared first and filled
    // afterwards; by the time the event is raised it refers to this very handler.
    once = ads.SubscribeRewardedVideoReady([&](const std::string&) {
        ++calls;
        once.reset();
    });
    // Added after the self-removing handler, so this is the one that a removal in mid-raise could
    // skip.
    auto other = ads.SubscribeRewardedVideoReady([&](const std::string&) { ++others; });
    fake->rewardedReady.raise("zone");
    fake->rewardedReady.raise("zone");
    // One call from the block above plus one from the first raise; the second raise no longer
    // finds the handler, while the other handler hears both.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(others, 2);
    other.reset();
    EXPECT_TRUE(fake->rewardedReady.empty());
}

// BannerControl shows a banner on its first frame and again on a ready event, but not in climb
// mode outside the "ui" scene. Its handler leaves the provider's list when the component is
// disabled or destroyed.
TEST_F(AdsTest, BannerControlShowsOutsideClimbBattlesAndUnsubscribesWhenDisabled) {
    auto fake = std::make_shared<FakeProvider>();
    AdsManager::Instance().SetProvider(fake);
    auto* o = eng::SceneObject::create("Menu Canvas");
    auto* banner = o->addComponent<game::BannerControl>();
    engine.step(1.0f / 60.0f);
    EXPECT_EQ(fake->calls, std::vector<std::string>{"banner:1"});  // first frame, banner ready
    // ASSERT, because with no handler registered the climb mode check below would pass without
    // testing anything.
    ASSERT_EQ(fake->bannerReady.size(), 1u);

    game::LastDataManager::gameMode = game::GameMode::CLIMB;  // and the active scene is not "ui"
    fake->bannerReady.raise("b");
    EXPECT_EQ(fake->calls.size(), 1u);
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    fake->bannerReady.raise("b");
    EXPECT_EQ(fake->calls.size(), 2u);

    banner->setEnabled(false);
    EXPECT_TRUE(fake->bannerReady.empty());
    banner->setEnabled(true);
    EXPECT_EQ(fake->bannerReady.size(), 1u);
    o->destroyImmediate();
    EXPECT_TRUE(fake->bannerReady.empty());
}

// The callback runs for Completed alone, but the in-flight flag has to drop for all three
// outcomes, or the request in the next loop pass would be refused.
TEST_F(AdsTest, RewardedVideoPaysOnlyWhenCompletedAndAlwaysClearsTheFlag) {
    auto* tapsell = installTapsell();
    ASSERT_NE(tapsell, nullptr);
    auto& sdk = adsdk::AdSdk::get();
    struct Case {
        adsdk::Outcome outcome;
        int paid;
    };
    for (Case c : {Case{adsdk::Outcome::Completed, 1}, Case{adsdk::Outcome::Skipped, 0},
                   Case{adsdk::Outcome::Failed, 0}}) {
        SCOPED_TRACE(adsdk::outcomeName(c.outcome));
        sdk.setBehaviour({adsdk::RequestAnswer::Available, c.outcome});
        int paid = 0;
        AdsManager::Instance().ShowRewardedVideo("settlement", [&] { ++paid; });
        // Raised by the call itself, before a frame has run or the SDK has answered.
        EXPECT_TRUE(tapsell->showingRewardedVideo());
        // Half a second is enough for the request to be answered and the advert to open, but not
        // for it to end.
        run(0.5f);
        EXPECT_TRUE(sdk.showing().has_value());
        run(adsdk::AdSdk::kAdvertSeconds + 1.0f);
        EXPECT_FALSE(sdk.showing().has_value());
        EXPECT_EQ(paid, c.paid);
        EXPECT_FALSE(tapsell->showingRewardedVideo());
    }
}

// No behaviour is set: after reset the SDK offers an advert that completes if left to run. Closing
// it one second in turns it into a skip, so the same setup pays 0 times first and once afterwards.
TEST_F(AdsTest, ClosingEarlySkipsAndClosingAfterTheCountdownCompletes) {
    installTapsell();
    auto& sdk = adsdk::AdSdk::get();
    int paid = 0;
    AdsManager::Instance().ShowRewardedVideo("settlement", [&] { ++paid; });
    run(1.0f);
    ASSERT_TRUE(sdk.showing().has_value());
    sdk.closeShowing();
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(adsdk::AdSdk::get().shownCount(), 1);
    AdsManager::Instance().ShowRewardedVideo("settlement", [&] { ++paid; });
    run(adsdk::AdSdk::kAdvertSeconds + 1.0f);
    EXPECT_EQ(paid, 1);
}

// The flag keeps two rewarded requests from running at once. It goes up with the call and also
// comes down when the network fails, so one failure does not block later requests.
TEST_F(AdsTest, SecondRewardedRequestIsRefusedUntilAnOutcomeArrives) {
    LogCapture log;
    auto* tapsell = installTapsell();
    auto& sdk = adsdk::AdSdk::get();
    sdk.setBehaviour({adsdk::RequestAnswer::NoNetwork, adsdk::Outcome::Completed});
    AdsManager::Instance().ShowRewardedVideo("settlement", nullptr);
    // No frame has run, so the first request is still waiting for its answer and this one is
    // turned away before it reaches the SDK.
    AdsManager::Instance().ShowRewardedVideo("settlement", nullptr);
    EXPECT_TRUE(log.has(eng::LogLevel::Error, "TAPSELL:  currently showing rewarded ad"));
    EXPECT_EQ(sdk.requestCount(), 1);
    run(0.5f);
    EXPECT_TRUE(
        log.has(eng::LogLevel::Error, "TAPSELL:  can not show rewarded video because of network problem"));
    EXPECT_FALSE(tapsell->showingRewardedVideo());
    AdsManager::Instance().ShowRewardedVideo("settlement", nullptr);
    EXPECT_EQ(sdk.requestCount(), 2);
    // Three calls but two requests: the line is written before the in-flight check, so the refused
    // call logs it too.
    EXPECT_EQ(log.count("TAPSELL:  request showing reward video"), 3);
}

// Covers the failing answers other than NoNetwork, which the test above handles. The loop itself
// relies on the flag: if one answer left it raised, the next request would be refused and its log
// line missing.
TEST_F(AdsTest, EveryFailedRequestAnswerClearsTheRewardedFlag) {
    LogCapture log;
    auto* tapsell = installTapsell();
    auto& sdk = adsdk::AdSdk::get();
    struct Case {
        adsdk::RequestAnswer answer;
        eng::LogLevel level;
        std::string line;
    };
    // Two requests come before the expiring one, yet its advert is test-ad-1: the numbering counts
    // adverts handed out, not requests made.
    for (const Case& c : {Case{adsdk::RequestAnswer::NoAd, eng::LogLevel::Error,
                               "TAPSELL:  no ads available for rewarded video"},
                          Case{adsdk::RequestAnswer::Error, eng::LogLevel::Error,
                               "TAPSELL:  error requesting rewarded video test network error"},
                          Case{adsdk::RequestAnswer::Expiring, eng::LogLevel::Info,
                               "TAPSELL:  rewarded ad expired test-ad-1"}}) {
        SCOPED_TRACE(c.line);
        sdk.setBehaviour({c.answer, adsdk::Outcome::Completed});
        AdsManager::Instance().ShowRewardedVideo("settlement", nullptr);
        run(0.5f);
        EXPECT_FALSE(tapsell->showingRewardedVideo());
        EXPECT_TRUE(log.has(c.level, c.line));
    }
}

// Two ways out when no answer will come: the application resumes, or kRewardedSafetySeconds pass
// after the request. No frame runs in this test, so the clock moves by the additions below alone.
TEST_F(AdsTest, StuckRewardedFlagClearsOnResumeAndAfterTheSafetyTimeOut) {
    auto* tapsell = installTapsell();
    auto& sdk = adsdk::AdSdk::get();
    // A report that never comes: the request is made, the SDK forgets it.
    AdsManager::Instance().ShowRewardedVideo("settlement", nullptr);
    sdk.reset();
    sdk.initialize(TapsellAds::settings().TAPSEL_KEY);
    EXPECT_TRUE(tapsell->showingRewardedVideo());
    tapsell->OnApplicationResume();
    EXPECT_FALSE(tapsell->showingRewardedVideo());

    AdsManager::Instance().ShowRewardedVideo("settlement", nullptr);
    sdk.reset();
    sdk.initialize(TapsellAds::settings().TAPSEL_KEY);
    // One second short of the limit, so the request is refused; the two seconds added next put the
    // clock one second past it.
    eng::Time::state().realtimeSinceStartup += TapsellAds::kRewardedSafetySeconds - 1;
    AdsManager::Instance().ShowRewardedVideo("settlement", nullptr);
    EXPECT_EQ(sdk.requestCount(), 0);  // still refused
    eng::Time::state().realtimeSinceStartup += 2;
    AdsManager::Instance().ShowRewardedVideo("settlement", nullptr);
    EXPECT_EQ(sdk.requestCount(), 1);
}

// Spacing is measured from when an interstitial appeared, not from when it was asked for. A call
// that comes too early stops in the provider, and a request that finds no advert leaves the stored
// time alone.
TEST_F(AdsTest, InterstitialsKeepThirtySecondsFromTheLastShownOne) {
    LogCapture log;
    auto* tapsell = installTapsell();
    auto& sdk = adsdk::AdSdk::get();
    const double asked = TapsellAds::now();
    AdsManager::Instance().ShowInterstitialAd("settlement");  // the first one is never held back
    run(0.5f);
    ASSERT_TRUE(sdk.showing().has_value());
    EXPECT_GE(tapsell->lastInterstitialTime(), asked);  // when it showed
    EXPECT_LE(tapsell->lastInterstitialTime(), TapsellAds::now());
    EXPECT_TRUE(log.has(eng::LogLevel::Error, "TAPSELL: show interstitial ad with id test-ad-1"));
    sdk.closeShowing();

    eng::Time::state().realtimeSinceStartup += 10;
    AdsManager::Instance().ShowInterstitialAd("settlement");
    EXPECT_TRUE(log.has(eng::LogLevel::Error, "TAPSELL:  interstitial ad can not be shown frequiently"));
    EXPECT_EQ(sdk.requestCount(), 1);  // nothing asked of the network

    // 10 + 20 makes at least 30 s since the advert appeared, so the next call passes the spacing
    // check.
    eng::Time::state().realtimeSinceStartup += 20;
    sdk.setBehaviour({adsdk::RequestAnswer::NoAd, adsdk::Outcome::Completed});
    AdsManager::Instance().ShowInterstitialAd("settlement");
    run(0.5f);
    EXPECT_EQ(sdk.requestCount(), 2);
    EXPECT_TRUE(log.has(eng::LogLevel::Error, "TAPSELL:  no ads available for interstitial video"));
    // A request that found nothing does not restart the spacing.
    AdsManager::Instance().ShowInterstitialAd("settlement");
    EXPECT_EQ(sdk.requestCount(), 3);
}

// The interstitial's Completed must not be taken for the rewarded video's, or the player would be
// paid for an advert that did not show.
TEST_F(AdsTest, AnInterstitialEndingDoesNotPayAPendingRewardedVideo) {
    installTapsell();
    auto& sdk = adsdk::AdSdk::get();
    AdsManager::Instance().ShowInterstitialAd("settlement");
    run(0.5f);
    ASSERT_TRUE(sdk.showing().has_value());
    int paid = 0;
    AdsManager::Instance().ShowRewardedVideo("settlement", [&] { ++paid; });
    run(adsdk::AdSdk::kAdvertSeconds + 1.0f);  // the interstitial completes; the rewarded one cannot show
    EXPECT_EQ(paid, 0);
    auto* tapsell = dynamic_cast<TapsellAds*>(AdsManager::Instance().provider());
    // The flag has to drop here as well, or a clash with an interstitial would block rewarded
    // videos until a resume or the safety time-out.
    EXPECT_FALSE(tapsell->showingRewardedVideo());
}

TEST_F(AdsTest, BannerPositionsAndHiding) {
    LogCapture log;
    installTapsell();
    auto& sdk = adsdk::AdSdk::get();
    AdsManager::Instance().ShowBannerAd(BannerPosition::Bottom);
    run(0.5f);
    ASSERT_TRUE(sdk.banner().has_value());
    EXPECT_EQ(sdk.banner()->vertical, adsdk::Gravity::Bottom);
    EXPECT_EQ(sdk.banner()->horizontal, adsdk::Gravity::Center);
    EXPECT_EQ(sdk.banner()->type, adsdk::BannerType::Banner320x50);
    // None does not mean "no banner": it falls back to the top. The new banner replaces the bottom
    // one without a HideBanner between them.
    AdsManager::Instance().ShowBannerAd(BannerPosition::None);
    run(0.5f);
    EXPECT_EQ(sdk.banner()->vertical, adsdk::Gravity::Top);
    AdsManager::Instance().HideBanner();
    EXPECT_FALSE(sdk.banner().has_value());
    EXPECT_TRUE(log.has(eng::LogLevel::Info, "TAPSELL: show banner ad"));
    EXPECT_TRUE(log.has(eng::LogLevel::Error, "TAPSELL:  banner hided"));
    sdk.setBehaviour({adsdk::RequestAnswer::NoNetwork, adsdk::Outcome::Completed});
    AdsManager::Instance().ShowBannerAd(BannerPosition::Top);
    run(0.5f);
    EXPECT_TRUE(log.has(eng::LogLevel::Error, "TAPSELL:  can  not show banner because of network problem"));
}

TEST_F(AdsTest, TheKeyAndZoneIdsHaveTheirFormAndAreNeverLogged) {
    const auto& s = TapsellAds::settings();
    EXPECT_TRUE(game::TapsellSettings::isKey(s.TAPSEL_KEY));
    for (auto* id : {&s.INSTANT_AD_ZONE_ID, &s.BANNER_ZONE_ID, &s.INTERSTITIAL_ZONE_ID})
        EXPECT_TRUE(game::TapsellSettings::isZoneId(*id));
    EXPECT_FALSE(game::TapsellSettings::isKey(std::string(69, 'a')));
    EXPECT_FALSE(game::TapsellSettings::isZoneId("00000000000000000000000g"));

    // Starts before the provider is installed, so that lines written during installation are
    // searched too.
    LogCapture log;
    installTapsell();
    auto& sdk = adsdk::AdSdk::get();
    for (auto answer :
         {adsdk::RequestAnswer::Available, adsdk::RequestAnswer::NoAd, adsdk::RequestAnswer::Error,
          adsdk::RequestAnswer::NoNetwork, adsdk::RequestAnswer::Expiring}) {
        sdk.setBehaviour({answer, adsdk::Outcome::Completed});
        AdsManager::Instance().ShowRewardedVideo("settlement", nullptr);
        // A hundred seconds clears the thirty-second spacing, so the interstitial call in each
        // pass gets beyond that check.
        eng::Time::state().realtimeSinceStartup += 100;
        AdsManager::Instance().ShowInterstitialAd("settlement");
        AdsManager::Instance().ShowBannerAd(BannerPosition::Top);
        run(adsdk::AdSdk::kAdvertSeconds + 1.0f);
        AdsManager::Instance().HideBanner();
    }
    adsdk::adsCommand({{"outcome", "skipped"}});
    ASSERT_FALSE(log.lines.empty());
    for (auto& [level, line] : log.lines) {
        for (auto* secret :
             {&s.TAPSEL_KEY, &s.INSTANT_AD_ZONE_ID, &s.BANNER_ZONE_ID, &s.INTERSTITIAL_ZONE_ID})
            EXPECT_EQ(line.find(*secret), std::string::npos) << line;
    }
}

// A malformed field is replaced by its built-in default, and the error logged for it must not
// quote the rejected value.
TEST_F(AdsTest, MalformedSettingsFallBackWithoutNamingTheirValue) {
    auto bad = std::make_shared<game::TapsellSettings>();
    bad->TAPSEL_KEY = "Secret-Key";
    bad->BANNER_ZONE_ID = "zz";
    eng::Resources::add<game::TapsellSettings>(game::TapsellSettings::kResourcePath, bad);
    LogCapture log;
    auto s = game::TapsellSettings::load();
    // Puts well-formed defaults back under the same path, so that a later load does not find the
    // malformed entry.
    eng::Resources::add<game::TapsellSettings>(game::TapsellSettings::kResourcePath,
                                               std::make_shared<game::TapsellSettings>());
    EXPECT_TRUE(s.malformedFields().empty());
    EXPECT_EQ(s.TAPSEL_KEY, game::TapsellSettings{}.TAPSEL_KEY);
    // One line for each of the two bad fields, the key and the banner zone; the untouched fields
    // log nothing.
    EXPECT_EQ(log.lines.size(), 2u);
    for (auto& [level, line] : log.lines) {
        EXPECT_EQ(level, eng::LogLevel::Error);
        EXPECT_EQ(line.find("Secret-Key"), std::string::npos);
        EXPECT_EQ(line.find("zz"), std::string::npos);
    }
}

// The command applies its arguments first and then answers with the resulting state, so one call
// both sets and reads. With no arguments it just reports.
TEST_F(AdsTest, DriverCommandSetsTheNetworkAndReportsTheScreen) {
    installTapsell();
    auto r = adsdk::adsCommand({{"ready", false}, {"outcome", "skipped"}});
    EXPECT_EQ(r["ready"], false);
    EXPECT_EQ(r["request"], "noad");
    EXPECT_EQ(r["outcome"], "skipped");
    EXPECT_TRUE(r["showing"].is_null());
    EXPECT_THROW(adsdk::adsCommand({{"outcome", "maybe"}}), eng::DriverError);
    EXPECT_THROW(adsdk::adsCommand({{"ready", "yes"}}), eng::DriverError);
    EXPECT_EQ(adsdk::adsCommand({})["outcome"], "skipped");  // a refused request changed nothing

    adsdk::adsCommand({{"ready", true}, {"outcome", "completed"}});
    int paid = 0;
    AdsManager::Instance().ShowRewardedVideo("settlement", [&] { ++paid; });
    run(0.5f);
    r = adsdk::adsCommand({});
    ASSERT_TRUE(r["showing"].is_object());
    EXPECT_EQ(r["showing"]["kind"], "rewarded");
    EXPECT_EQ(r["rewardedInFlight"], true);
    // The reply is built after closing, so it already shows an empty screen and a cleared flag.
    r = adsdk::adsCommand({{"close", true}});  // closed early: skipped
    EXPECT_TRUE(r["showing"].is_null());
    EXPECT_EQ(r["rewardedInFlight"], false);
    EXPECT_EQ(paid, 0);
}

}  // namespace

namespace {

// Uses no fixture, so it resets the shared SDK itself, first and last, to keep settings from
// passing between tests.
TEST(AdsCommandLine, SetsTheNetworkOrRefusesBadValues) {
    game::adsdk::AdSdk::get().reset();
    std::string error;
    EXPECT_TRUE(game::adsdk::configureFromCommandLine("none", "skipped", error));
    EXPECT_EQ(game::adsdk::AdSdk::get().behaviour().request, game::adsdk::RequestAnswer::NoAd);
    EXPECT_EQ(game::adsdk::AdSdk::get().behaviour().outcome, game::adsdk::Outcome::Skipped);
    // Empty strings count as options not given: the call succeeds and leaves Skipped from the
    // first call in place.
    EXPECT_TRUE(game::adsdk::configureFromCommandLine("", "", error));  // nothing given: unchanged
    EXPECT_EQ(game::adsdk::AdSdk::get().behaviour().outcome, game::adsdk::Outcome::Skipped);
    // One bad value is enough to refuse the pair, and the reason is put into error.
    EXPECT_FALSE(game::adsdk::configureFromCommandLine("maybe", "", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(game::adsdk::configureFromCommandLine("ready", "later", error));
    game::adsdk::AdSdk::get().reset();
}

}  // namespace
