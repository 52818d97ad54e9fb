/*
 * Turns each show request into an SDK request whose callbacks show the advert or log why there is
 * none. A rewarded request sets a flag, a start time, a request number and the pending reward; the
 * SDK's answer, the finish report, a resume or the time-out then settles them. Interstitials share
 * only the time of the last one shown, and banners keep no state here. The SDK's callbacks hold
 * the provider weakly, so it must be owned by a shared_ptr, as Initialize arranges.
 */
#include "game/services/tapsell_ads.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/services/ad_sdk/ad_sdk.h"
#include "game/services/ads_manager.h"

namespace game {

namespace {

// The provider's request trace keeps its levels in the log file; it stays off
// the terminal unless traces are shown (--verbose).
template <class... A>
void tagInfo(A&&... parts) {
    eng::log::trace(eng::LogLevel::Info, TapsellAds::LOG_TAG, std::forward<A>(parts)...);
}
template <class... A>
void tagError(A&&... parts) {
    eng::log::trace(eng::LogLevel::Error, TapsellAds::LOG_TAG, std::forward<A>(parts)...);
}

// Differs from the interstitial options only in backDisabled.
adsdk::ShowOptions rewardedOptions() {
    adsdk::ShowOptions o;
    o.backDisabled = true;
    o.immersiveMode = false;
    o.rotationMode = adsdk::RotationMode::LockedLandscape;
    o.showDialog = true;
    return o;
}

adsdk::ShowOptions interstitialOptions() {
    adsdk::ShowOptions o;
    o.backDisabled = false;
    o.immersiveMode = false;
    o.rotationMode = adsdk::RotationMode::LockedLandscape;
    o.showDialog = true;
    return o;
}

}  // namespace

const TapsellSettings& TapsellAds::settings() {
    static const TapsellSettings s = TapsellSettings::load();
    return s;
}

// Without an engine the clock stands at 0: the first interstitial passes the spacing test, and
// once one has been shown every later one is refused, as 0 - 0 is below 30.
double TapsellAds::now() {
    return eng::Engine::current() ? eng::Time::state().realtimeSinceStartup : 0.0;
}

void TapsellAds::Initialize() {
    // Only a provider of this class counts as installed; one of another type is replaced.
    if (dynamic_cast<TapsellAds*>(AdsManager::Instance().provider())) return;
    adsdk::AdSdk::get().initialize(settings().TAPSEL_KEY);
    auto provider = std::make_shared<TapsellAds>();
    // The SDK's listener must not own the provider, or removing it from the facade would not
    // destroy it.
    std::weak_ptr<TapsellAds> weak = provider;
    adsdk::AdSdk::get().setResumeListener([weak] {
        if (auto p = weak.lock()) p->OnApplicationResume();
    });
    AdsManager::Instance().SetProvider(provider);
}

// Flag and callback go together, so a reward that was given up cannot be paid by a later video.
// The request number stays: while the flag is down, late answers are ignored anyway, and the next
// request raises it.
void TapsellAds::clearRewardedFlag() {
    _showingRewardedVideo = false;
    pendingReward_ = nullptr;
}

void TapsellAds::ShowRewardedVideo(const std::string& /*place*/,
                                   std::function<void()> receiveRewardCallback) {
    tagInfo(" request showing reward video");
    if (_showingRewardedVideo) {
        // With a request made at 100 s, another at 130 s is refused and its callback dropped. One
        // at 160 s is accepted, since 60 is not below the limit, and the first caller's reward is
        // lost.
        if (now() - rewardedRequestTime_ < kRewardedSafetySeconds) {
            tagError(" currently showing rewarded ad");
            return;
        }
        eng::log::warning(LOG_TAG, " no report of the last rewarded video; giving it up");
        clearRewardedFlag();
    }
    _showingRewardedVideo = true;
    rewardedRequestTime_ = now();
    pendingReward_ = std::move(receiveRewardCallback);
    // Numbers this request. If request 1 was given up and 2 is running, an answer to 1 finds 2 in
    // the member and does nothing, so it can neither show an advert nor clear the flag of the
    // newer request.
    const unsigned request = ++rewardedRequest_;
    const std::string zone = settings().INSTANT_AD_ZONE_ID;
    std::weak_ptr<TapsellAds> weak = weak_from_this();
    // Runs `f` only while this provider lives and the request is still the current one.
    auto current = [weak, request](auto f) {
        return [weak, request, f](auto&&... args) {
            auto self = weak.lock();
            if (self && self->rewardedRequest_ == request && self->_showingRewardedVideo) f(*self, args...);
        };
    };

    adsdk::RequestCallbacks cb;
    // The flag stays up from here until the finish report, because finding an advert does not yet
    // earn the reward.
    cb.onAdAvailable = current([zone](TapsellAds&, const std::string& adId) {
        tagInfo(" show rewarded video with id ", adId);
        adsdk::AdSdk::get().showAd(zone, adId, rewardedOptions());
    });
    // This and the next three endings clear the flag and drop the callback unpaid, so the viewer
    // can ask again at once instead of waiting for the time-out.
    cb.onNoAdAvailable = current([](TapsellAds& self) {
        self.clearRewardedFlag();
        tagError(" no ads available for rewarded video");
    });
    cb.onError = current([](TapsellAds& self, const std::string& message) {
        self.clearRewardedFlag();
        tagError(" error requesting rewarded video ", message);
    });
    cb.onNoNetwork = current([](TapsellAds& self) {
        self.clearRewardedFlag();
        tagError(" can not show rewarded video because of network problem");
    });
    cb.onExpiring = current([](TapsellAds& self, const std::string& adId) {
        self.clearRewardedFlag();
        tagInfo(" rewarded ad expired ", adId);
    });
    adsdk::AdSdk::get().requestAd(zone, false, std::move(cb));

    // Set anew with each request. The flag test also makes a second report of the same video
    // harmless, since the first one lowers the flag.
    adsdk::AdSdk::get().setRewardListener([weak, zone](const adsdk::AdFinish& finish) {
        auto self = weak.lock();
        // Interstitials end through the same listener: only rewarded videos concern it.
        if (!self || finish.zoneId != zone || !self->_showingRewardedVideo) return;
        // The callback is moved out and the flag lowered before the reward runs. The reward may
        // therefore ask for another video at once, and the state that request sets is not wiped
        // afterwards.
        auto reward = std::exchange(self->pendingReward_, nullptr);
        self->_showingRewardedVideo = false;
        if (!finish.completed()) {
            tagInfo(" rewarded video ", adsdk::outcomeName(finish.outcome), ": no reward");
            return;
        }
        tagInfo(" invoke reward action after rewarded video");
        if (reward) reward();
    });
}

void TapsellAds::ShowInterstitialAd(const std::string& /*place*/) {
    tagError(" requesting interstitial ad");
    // Spacing counts from the last interstitial shown, not the last one asked for. After one at
    // 100 s, a request at 120 s is refused and one at 130 s goes through.
    if (now() - lastInterstitialTime_ < static_cast<double>(INTERSTITIAL_INTERWALL_SECONDS)) {
        tagError(" interstitial ad can not be shown frequiently");
        return;
    }
    const std::string zone = settings().INTERSTITIAL_ZONE_ID;
    std::weak_ptr<TapsellAds> weak = weak_from_this();
    adsdk::RequestCallbacks cb;
    cb.onAdAvailable = [weak, zone](const std::string& adId) {
        auto self = weak.lock();
        if (!self) return;
        adsdk::ShowOptions options = interstitialOptions();
        tagError("show interstitial ad with id ", adId);
        // Recorded only once an advert is there to show, so a request that finds none does not
        // hold back the next attempt.
        self->lastInterstitialTime_ = now();
        adsdk::AdSdk::get().showAd(zone, adId, options);
    };
    cb.onNoAdAvailable = [] { tagError(" no ads available for interstitial video"); };
    cb.onError = [](const std::string& message) {
        tagError(" error requesting interstitial video ", message);
    };
    cb.onNoNetwork = [] { tagError(" can not show interstitial video because of network problem"); };
    cb.onExpiring = [](const std::string& adId) { tagInfo(" interstitial ad expired ", adId); };
    adsdk::AdSdk::get().requestAd(zone, false, std::move(cb));
}

void TapsellAds::ShowBannerAd(BannerPosition position) {
    tagInfo("show banner ad");
    adsdk::BannerCallbacks cb;
    cb.onRequestFilled = [] {};
    cb.onNoAdAvailable = [] { tagError(" no ads available for banner"); };
    cb.onError = [](const std::string& message) { tagError(" error showing banner ", message); };
    cb.onNoNetwork = [] { tagError(" can  not show banner because of network problem"); };
    cb.onHideBannerView = [] { tagError(" banner hided"); };
    // Anything but Bottom goes to the top, BannerPosition::None included.
    adsdk::Gravity vertical =
        position == BannerPosition::Bottom ? adsdk::Gravity::Bottom : adsdk::Gravity::Top;
    adsdk::AdSdk::get().requestBannerAd(settings().BANNER_ZONE_ID, adsdk::BannerType::Banner320x50, vertical,
                                        adsdk::Gravity::Center, std::move(cb));
}

void TapsellAds::HideBanner() {
    adsdk::AdSdk::get().hideBannerView(settings().BANNER_ZONE_ID);
}

// A busy SDK keeps the flag, as a report may still come. Otherwise the reward is dropped too, and
// a late answer to that request no longer shows its video.
void TapsellAds::OnApplicationResume() {
    if (_showingRewardedVideo && !adsdk::AdSdk::get().busy()) {
        eng::log::info(LOG_TAG, " back in front with no rewarded video running");
        clearRewardedFlag();
    }
}

}  // namespace game
