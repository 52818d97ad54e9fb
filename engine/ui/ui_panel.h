#pragma once
// A screen or panel the pad and the keys can drive (see UiNavigator): which
// control is selected first while nothing on it is, and which button Cancel
// (the pad's B, Escape, a phone's back key) presses.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {

class Button;
class Selectable;

class UiPanel : public Component {
    VS_COMPONENT(UiPanel)

  public:
    // In order of preference: the first that can be selected is. With none,
    // the first control of the panel in drawing order.
    std::vector<Ref<Selectable>> firstSelected;
    // Its back or close button; none: Cancel does nothing here.
    Ref<Button> cancelButton;

    void onCloned(const CloneMap& map) override;
};

}  // namespace eng
