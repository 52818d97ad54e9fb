#pragma once
// Puts the banner advert at the top of the screen while the menus show: once
// on the first frame when a banner is ready, and whenever the network says a
// banner became ready (in the menus' scene, or outside Climb mode).
#include <string>

#include "engine/core/component.h"
#include "game/services/ad_event.h"

namespace game {

class BannerControl : public eng::Component {
    VS_COMPONENT(BannerControl)
  public:
    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static constexpr int kMenuScene = 1;

    void OnShowBannerButton(const std::string& id);

  private:
    void subscribe();
    AdSubscription bannerReady_;
};

}  // namespace game
