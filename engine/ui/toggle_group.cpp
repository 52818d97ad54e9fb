/*
 * Tracks member toggles through references that may go null, and turns the others off when one
 * turns on.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/ui/toggle.h"

namespace eng {

void ToggleGroup::registerToggle(Toggle* t) {
    if (!t) return;
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.emplace_back(t);
}

void ToggleGroup::unregisterToggle(Toggle* t) {
    // Also drops references whose toggle is gone.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [t](const Ref<Toggle>& r) { return !r || r.get() == t; }),
                   toggles_.end());
}

void ToggleGroup::notifyToggleOn(Toggle* t) {
    // Iterates over a copy because setIsOn raises onValueChanged, and a listener may add or remove
    // toggles, which would invalidate iterators into toggles_.
    auto copy = toggles_;
    for (auto& r : copy)
        if (Toggle* o = r.get(); o && o != t && o->isOn()) o->setIsOn(false);
}

bool ToggleGroup::anyTogglesOn() const {
    for (auto& r : toggles_)
        if (r && r->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (r && r->isOn()) out.push_back(r.get());
    return out;
}

void ToggleGroup::setAllTogglesOff() {
    // Copied for the same reason; allowSwitchOff is not consulted here.
    auto copy = toggles_;
    for (auto& r : copy)
        if (Toggle* o = r.get()) o->setIsOn(false);
}

}  // namespace eng
