#pragma once
// The one way the game shows adverts. The facade forwards to the installed
// provider; without one every readiness question answers false and every show
// request is ignored. Interstitials and banners also honour the provider's
// switches; rewarded videos do not.
//
// Subscribing: either read the event, add a handler and write it back (the
// provider's own form), or take an AdSubscription that removes the handler
// when it is reset or destroyed:
//   sub_ = AdsManager::Instance().SubscribeRewardedVideoReady([this](auto& id) { ... });
#include <memory>

#include "game/services/i_ads_provider.h"

namespace game {

class AdsManager : public IAdsProvider {
  public:
    // The facade, created on first use.
    static AdsManager& Instance();

    // Installs the provider (replacing any previous one); null removes it.
    void SetProvider(std::shared_ptr<IAdsProvider> provider);
    IAdsProvider* provider() const { return adsProvider.get(); }

    AdEvent OnRewardedVideoReady() const override;
    void SetOnRewardedVideoReady(AdEvent event) override;
    AdEvent OnBannerAdReady() const override;
    void SetOnBannerAdReady(AdEvent event) override;
    bool InterstitialAdEnabled() const override;
    void SetInterstitialAdEnabled(bool enabled) override;
    bool BannerAdEnabled() const override;
    void SetBannerAdEnabled(bool enabled) override;

    bool IsRewardedVideoReady() override;
    void ShowRewardedVideo(const std::string& place, std::function<void()> receiveRewardCallback) override;
    bool IsInterstitialAdReady() override;
    void ShowInterstitialAd(const std::string& place) override;
    bool IsBannerAdReady() override;
    void ShowBannerAd(BannerPosition position) override;
    void HideBanner() override;

    // Adds a handler to the provider's event; the subscription removes it again.
    // Without a provider the subscription is empty.
    AdSubscription SubscribeRewardedVideoReady(AdEvent::Callback cb);
    AdSubscription SubscribeBannerAdReady(AdEvent::Callback cb);

    static inline AdsManager* instance = nullptr;

  private:
    AdsManager() = default;
    std::shared_ptr<IAdsProvider> adsProvider;
};

}  // namespace game
