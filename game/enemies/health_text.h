#pragma once
// A text holder for the player's health: the player component writes the
// rounded hit points into healthGui; the text itself starts empty in
// textColor.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Text;
}

namespace game {

class HealthText : public eng::Component {
    VS_COMPONENT(HealthText)
  public:
    float healthGui = 0;
    float oldHealthGui = -512;
    eng::Color textColor = eng::Color::white();
    bool showNegativeHP = true;
    eng::Ref<eng::Text> guiTextComponent;

    void onStart() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;
};

}  // namespace game
