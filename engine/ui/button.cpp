/*
 * Sends pointer clicks and submits through press, which checks isInteractable before raising
 * onClick; Selectable handles the other pointer events.
 */
#include "engine/ui/button.h"

namespace eng {

void Button::press() {
    if (isInteractable()) onClick.invoke();
}

bool Button::handles(UiEventType type) const {
    return type == UiEventType::PointerClick || Selectable::handles(type);
}

void Button::onPointerEvent(UiEventType type, PointerEventData& data) {
    if (type == UiEventType::PointerClick) {
        press();
        return;
    }
    Selectable::onPointerEvent(type, data);
}

}  // namespace eng
