#pragma once
// An on/off switch: a click flips isOn and raises onValueChanged(isOn). The
// optional graphic (the check mark) is shown while on. In a ToggleGroup at most
// one toggle is on; a click cannot turn the last one off unless the group
// allows switching off.
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace eng {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable {
    VS_COMPONENT(Toggle)

  public:
    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value changes.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    // Flips as a click does (the group's rule included).
    void onSubmit() override;

    UiEvent<bool> onValueChanged;
    // The check mark, shown while on.
    Ref<Graphic> graphic;

    ToggleGroup* group() const { return group_.get(); }
    void setGroup(ToggleGroup* g);

    bool handles(UiEventType type) const override;
    void onPointerEvent(UiEventType type, PointerEventData& data) override;
    void onEnable() override;
    void onDestroy() override;
    void onCloned(const CloneMap& map) override;
    void inspect(Inspector& in) override;

  private:
    void set(bool on, bool notify);
    void showGraphic();

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

}  // namespace eng
