/*
 * Holds at most one banner-ready subscription, taken in onStart, dropped on disable or destroy,
 * and taken again when a started component is enabled. Both the first-frame check and the event
 * ask the ads facade for a top banner.
 */
#include "game/services/banner_control.h"

#include "engine/core/engine.h"
#include "game/data/last_data_manager.h"
#include "game/services/ads_manager.h"

namespace game {

void BannerControl::subscribe() {
    if (bannerReady_.active()) return;
    eng::Ref<BannerControl> self(this);
    bannerReady_ = AdsManager::Instance().SubscribeBannerAdReady([self](const std::string& id) {
        if (auto* b = self.get()) b->OnShowBannerButton(id);
    });
}

void BannerControl::onStart() {
    subscribe();
    if (AdsManager::Instance().IsBannerAdReady()) AdsManager::Instance().ShowBannerAd(BannerPosition::Top);
}

void BannerControl::onEnable() {
    // The first enable may come before onStart, which then does the subscribing itself.
    if (started()) subscribe();
}

void BannerControl::onDisable() {
    bannerReady_.reset();
}

void BannerControl::onDestroy() {
    bannerReady_.reset();
}

void BannerControl::OnShowBannerButton(const std::string&) {
    // The menus' scene: "ui" by name, the home scene (index 1) of our build list.
    auto& scenes = eng::Engine::get().scenes();
    // Only Climb mode outside the menus' scene shows nothing: there both tests are false.
    const bool menus = scenes.activeSceneName() == "ui" || scenes.activeSceneIndex() == kMenuScene;
    if (menus || LastDataManager::gameMode != GameMode::CLIMB)
        AdsManager::Instance().ShowBannerAd(BannerPosition::Top);
}

}  // namespace game
