#pragma once
// Gives an on/off switch a look for each state: the toggle's own check shows
// while on over a green face; while off the face is dark and says "OFF", so
// the switch never reads as a blank blob. It follows the toggle every late
// frame, whoever changed it.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Image;
class Text;
class Toggle;
}  // namespace eng

namespace content::screens {

class SwitchLook : public eng::Component {
    VS_COMPONENT(SwitchLook)
  public:
    eng::Ref<eng::Toggle> toggle;
    eng::Ref<eng::Image> face;
    eng::Ref<eng::Text> offLabel;

    void onStart() override { refresh(); }
    void onLateFrame() override { refresh(); }
    void onCloned(const eng::CloneMap& map) override;

  private:
    void refresh();
};

}  // namespace content::screens
