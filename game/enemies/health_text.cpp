/*
 * Registers the newest health text as current and blanks its label on start.
 */
#include "game/enemies/health_text.h"

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace game {

void HealthText::onCreate() {
    current = this;
}

void HealthText::onDestroy() {
    // Clears the reference only if it is still this one, so destroying an older text doesn't
    // unregister a newer one.
    if (current.get() == this) current.reset();
}

void HealthText::onStart() {
    if (!guiTextComponent) guiTextComponent = gameObject()->getComponent<eng::Text>();
    oldHealthGui = -512;
    if (eng::Text* t = guiTextComponent.get()) {
        t->setColor(textColor);
        t->setText("");
    }
}

void HealthText::onCloned(const eng::CloneMap& map) {
    map.remap(guiTextComponent);
}

void HealthText::inspect(eng::Inspector& in) {
    in("healthGui", healthGui);
    in.readOnly("oldHealthGui", oldHealthGui);
    in("showNegativeHP", showNegativeHP);
}

}  // namespace game
