#pragma once
// The advert panel of our ad SDK: shows the advert the SDK has on screen (a
// full-screen panel marked "TEST ADVERT" with the seconds left and a close
// button) and the banner strip. It only draws the SDK's state; closing asks
// the SDK to end the advert. Its children, by name:
//   "Panel"            the full-screen advert (shown while an advert runs)
//   "Panel/Countdown"  seconds left
//   "Panel/Status"     what the advert does ("Reward in 3 s", "could not be played")
//   "Panel/Close"      the close button
//   "Banner"           the banner strip (shown while a banner is up), placed
//                      at the top or the bottom of the screen
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Button;
class SceneObject;
class Text;
}  // namespace eng

namespace game::adsdk {

class AdScreen : public eng::Component {
    VS_COMPONENT(AdScreen)
  public:
    static inline eng::Ref<AdScreen> instance;

    eng::Ref<eng::SceneObject> panel;
    eng::Ref<eng::Text> countdown;
    eng::Ref<eng::Text> status;
    eng::Ref<eng::Button> close;
    eng::Ref<eng::SceneObject> banner;
    // Vertical position of the banner strip at the top and at the bottom (canvas units from the centre).
    float bannerTopY = 335;
    float bannerBottomY = -335;

    void onCreate() override;
    void onDestroy() override;
    void onLateFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    void sync();
};

}  // namespace game::adsdk
