/*
 * Holds the switch's state and passes changes on. Clicks and submits go through onSubmit, which
 * applies the interactable and group rules; code calling setIsOn skips those rules but still meets
 * the group in set, the one place where isOn_ changes.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/graphic.h"
#include "engine/ui/toggle_group.h"

namespace eng {

void Toggle::setIsOn(bool on) {
    set(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    // The group turns the other toggles off first, so their onValueChanged fires before this
    // one's. They raise it even when this toggle was set without notification.
    if (ToggleGroup* g = group_.get(); g && on) g->notifyToggleOn(this);
    showGraphic();
    if (notify) onValueChanged.invoke(isOn_);
}

void Toggle::showGraphic() {
    // Hides by zero alpha, leaving the graphic enabled; UiDrawList::build skips such graphics.
    if (Graphic* g = graphic.get()) g->setTint(Color::white().withAlpha(isOn_ ? 1.0f : 0.0f));
}

void Toggle::setGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get()) old->unregisterToggle(this);
    group_ = g;
    if (g) {
        g->registerToggle(this);
        if (isOn_) g->notifyToggleOn(this);
    }
}

bool Toggle::handles(UiEventType type) const {
    return type == UiEventType::PointerClick || Selectable::handles(type);
}

void Toggle::onPointerEvent(UiEventType type, PointerEventData& data) {
    if (type != UiEventType::PointerClick) {
        Selectable::onPointerEvent(type, data);
        return;
    }
    onSubmit();
}

void Toggle::onSubmit() {
    if (!isInteractable()) return;
    ToggleGroup* g = group_.get();
    // The last toggle on in a group stays on unless the group allows none.
    if (isOn_ && g && !g->allowSwitchOff) return;
    setIsOn(!isOn_);
}

void Toggle::onEnable() {
    Selectable::onEnable();
    // A copied group starts without members, so toggles join here; registering twice does no harm.
    if (ToggleGroup* g = group_.get()) g->registerToggle(this);
    showGraphic();
}

void Toggle::onDestroy() {
    if (ToggleGroup* g = group_.get()) g->unregisterToggle(this);
}

void Toggle::onCloned(const CloneMap& map) {
    Selectable::onCloned(map);
    map.remap(graphic);
    map.remap(group_);
}

void Toggle::inspect(Inspector& in) {
    Selectable::inspect(in);
    in.property(
        "isOn", [this] { return isOn_; }, [this](bool b) { setIsOn(b); });
}

}  // namespace eng
