#pragma once
// A frame counter: twice a second its child "Text" shows "fps:" and the
// frames per real second since the last update.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Text;
}

namespace game {

class fpsShow : public eng::Component {
    VS_COMPONENT(fpsShow)
  public:
    eng::Ref<eng::Text> text;
    float lastInterval = 0;
    int frames = 0;
    float fps = 0;
    float updateInterval = 0.5f;

    // The label for a rate (the default decimal form: "fps:59.5").
    static std::string label(float fps);

    void onStart() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;
};

}  // namespace game
