/*
 * Mirrors the ad SDK's state into the advert panel and the banner strip. onCreate finds the
 * children by path and wires the close button; sync then runs there and on each late frame,
 * reading the showing advert and the banner afresh. The button changes nothing here: it asks the
 * SDK to end the advert, and a later sync hides the panel.
 */
#include "game/services/ad_sdk/ad_screen.h"

#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/services/ad_sdk/ad_sdk.h"

namespace game::adsdk {

void AdScreen::onCreate() {
    instance = this;
    auto* o = gameObject();
    panel = o->findChild("Panel");
    // A child that is missing leaves its reference null, and sync skips that part.
    if (auto* c = o->findChild("Panel/Countdown")) countdown = c->getComponent<eng::Text>();
    if (auto* s = o->findChild("Panel/Status")) status = s->getComponent<eng::Text>();
    if (auto* b = o->findChild("Panel/Close")) close = b->getComponent<eng::Button>();
    banner = o->findChild("Banner");
    if (close) close->onClick.addListener([] { AdSdk::get().closeShowing(); });
    sync();
}

void AdScreen::onDestroy() {
    // Another screen may have taken over instance since, and its reference must survive this one's
    // end.
    if (instance.get() == this) instance.reset();
}

void AdScreen::onLateFrame() {
    sync();
}

void AdScreen::sync() {
    const auto& ad = AdSdk::get().showing();
    if (panel && panel->activeSelf() != ad.has_value()) panel->setActive(ad.has_value());
    if (ad) {
        // Rounded up, so 4.2 s left reads 5, and 0 appears only when no time is left.
        int seconds = static_cast<int>(std::ceil(ad->remaining()));
        if (countdown) countdown->setText(ad->failing ? "" : std::to_string(seconds));
        if (status) {
            if (ad->failing)
                status->setText("This advert could not be played");
            else
                status->setText("Advert ends in " + std::to_string(seconds) + " s");
        }
    }
    const auto& b = AdSdk::get().banner();
    if (banner) {
        if (banner->activeSelf() != b.has_value()) banner->setActive(b.has_value());
        if (b) {
            if (auto* rt = banner->getComponent<eng::RectTransform>()) {
                auto p = rt->anchoredPosition();
                // Any vertical value other than Bottom puts the strip at the top.
                p.y = b->vertical == Gravity::Bottom ? bannerBottomY : bannerTopY;
                rt->setAnchoredPosition(p);
            }
        }
    }
}

void AdScreen::inspect(eng::Inspector& in) {
    in("bannerTopY", bannerTopY);
    in("bannerBottomY", bannerBottomY);
    in.readOnly("showing", AdSdk::get().showing().has_value());
    in.readOnly("banner", AdSdk::get().banner().has_value());
}

}  // namespace game::adsdk
