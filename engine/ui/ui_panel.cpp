/*
 * Passes a cloned panel's control references through the clone map.
 */
#include "engine/ui/ui_panel.h"

#include "engine/ui/button.h"

namespace eng {

void UiPanel::onCloned(const CloneMap& map) {
    map.remap(firstSelected);
    map.remap(cancelButton);
}

}  // namespace eng
