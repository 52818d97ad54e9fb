#pragma once
// A selectable that raises onClick when a press is released over it (once per
// tap) while it is interactable.
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace eng {

class Button : public Selectable {
    VS_COMPONENT(Button)

  public:
    UiEvent<> onClick;

    // Raises onClick as a tap would (nothing when not interactable).
    void press();
    void onSubmit() override { press(); }

    bool handles(UiEventType type) const override;
    void onPointerEvent(UiEventType type, PointerEventData& data) override;
};

}  // namespace eng
