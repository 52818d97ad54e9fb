#pragma once
// The advertising provider installed behind the ads facade, over the
// network's SDK (game/services/ad_sdk). Adverts are requested only when a
// screen asks to show one, so every readiness question answers true. It keeps
// interstitials at least 30 s apart, lets one rewarded video run at a time,
// and traces every request in the log under "TAPSELL: ".
//
// A rewarded video pays (runs the caller's callback, once) only when the SDK
// reports it completed; skipped or failed videos pay nothing. The "a rewarded
// video is running" flag is cleared by every request outcome but success, by
// the video's end whatever it was, when the application comes back to the
// front with nothing on screen, and by a safety time-out, so a lost report
// never blocks rewarded videos for good.
#include <functional>
#include <memory>
#include <string>

#include "game/services/i_ads_provider.h"
#include "game/services/tapsell_settings.h"

namespace game {

class TapsellAds : public IAdsProvider, public std::enable_shared_from_this<TapsellAds> {
  public:
    static constexpr const char* LOG_TAG = "TAPSELL: ";
    static constexpr int INTERSTITIAL_INTERWALL_SECONDS = 30;
    // Seconds after which a rewarded request with no report is given up.
    static constexpr double kRewardedSafetySeconds = 60.0;

    // The network configuration, read once on first use.
    static const TapsellSettings& settings();

    // Start-up: initialises the SDK with the key and installs a provider in
    // the facade. Does nothing when one is installed already.
    static void Initialize();

    // Seconds on the clock the spacing and the time-out are measured with:
    // the engine's real time (the sum of fixed frame times when headless, so
    // runs replay exactly).
    static double now();

    TapsellAds() = default;

    AdEvent OnRewardedVideoReady() const override { return onRewardedVideoReady_; }
    void SetOnRewardedVideoReady(AdEvent event) override { onRewardedVideoReady_ = std::move(event); }
    AdEvent OnBannerAdReady() const override { return onBannerAdReady_; }
    void SetOnBannerAdReady(AdEvent event) override { onBannerAdReady_ = std::move(event); }
    bool InterstitialAdEnabled() const override { return interstitialAdEnabled_; }
    void SetInterstitialAdEnabled(bool enabled) override { interstitialAdEnabled_ = enabled; }
    bool BannerAdEnabled() const override { return bannerAdEnabled_; }
    void SetBannerAdEnabled(bool enabled) override { bannerAdEnabled_ = enabled; }

    bool IsRewardedVideoReady() override { return true; }
    void ShowRewardedVideo(const std::string& place, std::function<void()> receiveRewardCallback) override;
    bool IsInterstitialAdReady() override { return true; }
    void ShowInterstitialAd(const std::string& place) override;
    bool IsBannerAdReady() override { return true; }
    void ShowBannerAd(BannerPosition position) override;
    void HideBanner() override;

    bool showingRewardedVideo() const { return _showingRewardedVideo; }
    double lastInterstitialTime() const { return lastInterstitialTime_; }

    // The application came back to the front.
    void OnApplicationResume();

  private:
    void clearRewardedFlag();

    AdEvent onRewardedVideoReady_;
    AdEvent onBannerAdReady_;
    bool interstitialAdEnabled_ = true;
    bool bannerAdEnabled_ = true;
    // Never shown yet: the first interstitial is never held back.
    double lastInterstitialTime_ = -1e300;
    bool _showingRewardedVideo = false;
    double rewardedRequestTime_ = 0;
    unsigned rewardedRequest_ = 0;  // counts requests, so stale answers are ignored
    std::function<void()> pendingReward_;
};

}  // namespace game
