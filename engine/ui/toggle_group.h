#pragma once
// Keeps at most one of its toggles on.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {

class Toggle;

class ToggleGroup : public Component {
    VS_COMPONENT(ToggleGroup)

  public:
    bool allowSwitchOff = false;

    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;
    void setAllTogglesOff();
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

    // Toggle bookkeeping.
    void registerToggle(Toggle* t);
    void unregisterToggle(Toggle* t);
    // Turns the others off when `t` turned on.
    void notifyToggleOn(Toggle* t);

    // Copies start with no members: each copied toggle joins again.
    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& o) : Component(o), allowSwitchOff(o.allowSwitchOff) {}

  private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace eng
