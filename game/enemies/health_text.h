#pragma once
// A text holder for the player's health: the player's damage rules write the
// rounded hit points into the current one's healthGui; the text itself starts
// empty in textColor and nothing else shows it.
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

    // The one the player's hit points are written to (the last made).
    static inline eng::Ref<HealthText> current;

    void onCreate() override;
    void onDestroy() override;
    void onStart() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;
};

}  // namespace game
