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
    if (started()) subscribe();
}

void BannerControl::onDisable() { bannerReady_.reset(); }

void BannerControl::onDestroy() { bannerReady_.reset(); }

void BannerControl::OnShowBannerButton(const std::string&) {
    const bool menus = eng::Engine::get().scenes().activeSceneName() == "ui";
    if (menus || LastDataManager::gameMode != GameMode::CLIMB)
        AdsManager::Instance().ShowBannerAd(BannerPosition::Top);
}

}  // namespace game
