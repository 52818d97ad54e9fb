#pragma once
// What an advertising network provider offers the ads facade. Exactly one
// provider is installed at start-up; screens only ever talk to the facade.
#include <functional>
#include <string>

#include "game/services/ad_event.h"
#include "game/services/banner_position.h"

namespace game {

class IAdsProvider {
  public:
    virtual ~IAdsProvider() = default;

    // Raised when a rewarded video becomes ready (read, then write back).
    virtual AdEvent OnRewardedVideoReady() const = 0;
    virtual void SetOnRewardedVideoReady(AdEvent event) = 0;
    // Raised when a banner becomes ready.
    virtual AdEvent OnBannerAdReady() const = 0;
    virtual void SetOnBannerAdReady(AdEvent event) = 0;
    // Switches for interstitials and banners (both on from construction).
    virtual bool InterstitialAdEnabled() const = 0;
    virtual void SetInterstitialAdEnabled(bool enabled) = 0;
    virtual bool BannerAdEnabled() const = 0;
    virtual void SetBannerAdEnabled(bool enabled) = 0;

    virtual bool IsRewardedVideoReady() = 0;
    // `place` names the screen asking (see ad_placements.h). The callback runs
    // once, when the viewer earned the reward.
    virtual void ShowRewardedVideo(const std::string& place, std::function<void()> receiveRewardCallback) = 0;
    virtual bool IsInterstitialAdReady() = 0;
    virtual void ShowInterstitialAd(const std::string& place) = 0;
    virtual bool IsBannerAdReady() = 0;
    virtual void ShowBannerAd(BannerPosition position) = 0;
    virtual void HideBanner() = 0;
};

}  // namespace game
