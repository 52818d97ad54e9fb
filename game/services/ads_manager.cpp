/*
 * Forwards each advert call to one shared provider after a null check, so callers need no check of
 * their own. The facade stores no handlers or switches: both live in the provider, and replacing
 * it leaves them behind with the old one. The subscribe calls wrap the provider's read, change and
 * write-back of an event, and return an object that undoes the change on that same provider.
 */
#include "game/services/ads_manager.h"

#include <utility>

namespace game {

// The public `instance` pointer stays null until the first call here; later calls store the same
// address again.
AdsManager& AdsManager::Instance() {
    static AdsManager facade;  // lives for the whole run
    instance = &facade;
    return facade;
}

void AdsManager::SetProvider(std::shared_ptr<IAdsProvider> provider) {
    adsProvider = std::move(provider);
}

AdEvent AdsManager::OnRewardedVideoReady() const {
    return adsProvider ? adsProvider->OnRewardedVideoReady() : AdEvent{};
}
void AdsManager::SetOnRewardedVideoReady(AdEvent event) {
    if (adsProvider) adsProvider->SetOnRewardedVideoReady(std::move(event));
}
AdEvent AdsManager::OnBannerAdReady() const {
    return adsProvider ? adsProvider->OnBannerAdReady() : AdEvent{};
}
void AdsManager::SetOnBannerAdReady(AdEvent event) {
    if (adsProvider) adsProvider->SetOnBannerAdReady(std::move(event));
}

bool AdsManager::InterstitialAdEnabled() const {
    return adsProvider && adsProvider->InterstitialAdEnabled();
}
void AdsManager::SetInterstitialAdEnabled(bool enabled) {
    if (adsProvider) adsProvider->SetInterstitialAdEnabled(enabled);
}
bool AdsManager::BannerAdEnabled() const {
    return adsProvider && adsProvider->BannerAdEnabled();
}
void AdsManager::SetBannerAdEnabled(bool enabled) {
    if (adsProvider) adsProvider->SetBannerAdEnabled(enabled);
}

bool AdsManager::IsRewardedVideoReady() {
    return adsProvider && adsProvider->IsRewardedVideoReady();
}

void AdsManager::ShowRewardedVideo(const std::string& place, std::function<void()> receiveRewardCallback) {
    if (adsProvider) adsProvider->ShowRewardedVideo(place, std::move(receiveRewardCallback));
}

bool AdsManager::IsInterstitialAdReady() {
    // The switch is asked first, so a provider that always reports ready still yields false while
    // interstitials are off.
    return adsProvider && adsProvider->InterstitialAdEnabled() && adsProvider->IsInterstitialAdReady();
}

void AdsManager::ShowInterstitialAd(const std::string& place) {
    if (adsProvider && adsProvider->InterstitialAdEnabled()) adsProvider->ShowInterstitialAd(place);
}

bool AdsManager::IsBannerAdReady() {
    return adsProvider && adsProvider->BannerAdEnabled() && adsProvider->IsBannerAdReady();
}

void AdsManager::ShowBannerAd(BannerPosition position) {
    if (adsProvider && adsProvider->BannerAdEnabled()) adsProvider->ShowBannerAd(position);
}

void AdsManager::HideBanner() {
    if (adsProvider && adsProvider->BannerAdEnabled()) adsProvider->HideBanner();
}

namespace {

// Adds to the provider's list by reading, changing and writing it back, and
// removes the same way (from the provider it was added to).
template <class Get, class Set>
AdSubscription subscribe(std::shared_ptr<IAdsProvider> provider, AdEvent::Callback cb, Get get, Set set) {
    // With no provider or an empty callback nothing is registered, and the caller gets an inactive
    // subscription.
    if (!provider || !cb) return {};
    AdEvent ev = (provider.get()->*get)();
    AdListenerHandle h = ev.add(std::move(cb));
    (provider.get()->*set)(std::move(ev));
    // Held weakly, so a forgotten subscription does not keep a replaced provider alive.
    std::weak_ptr<IAdsProvider> weak = provider;
    return AdSubscription([weak, h, get, set] {
        auto p = weak.lock();
        if (!p) return;
        // The event is read afresh because other handlers may have come or gone since; writing
        // back the earlier copy would undo their changes. It is written back only if the handle
        // was still in it.
        AdEvent e = (p.get()->*get)();
        if (e.remove(h)) (p.get()->*set)(std::move(e));
    });
}

}  // namespace

// Binds to the provider installed now. After SetProvider installs another, listeners must
// subscribe again to hear it.
AdSubscription AdsManager::SubscribeRewardedVideoReady(AdEvent::Callback cb) {
    return subscribe(adsProvider, std::move(cb), &IAdsProvider::OnRewardedVideoReady,
                     &IAdsProvider::SetOnRewardedVideoReady);
}

AdSubscription AdsManager::SubscribeBannerAdReady(AdEvent::Callback cb) {
    return subscribe(adsProvider, std::move(cb), &IAdsProvider::OnBannerAdReady,
                     &IAdsProvider::SetOnBannerAdReady);
}

}  // namespace game
