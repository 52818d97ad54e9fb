#pragma once
// Pointer callbacks attached to an object at run time:
//
//   auto* t = eng::EventTrigger::of(button);   // adds one when there is none
//   t->addListener(eng::UiEventType::PointerDown, [](eng::PointerEventData&) { ... });
//
// The trigger only claims the events it has entries for, so an object with a
// PointerDown entry still lets a drag reach the scroll view around it. Nothing
// is raised while the object is not interactable (a selectable on it turned
// off, or a canvas group above with interactable off).
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace eng {

class EventTrigger : public Component, public UiPointerHandler {
    VS_COMPONENT(EventTrigger)

  public:
    struct Entry {
        UiEventType eventID = UiEventType::PointerClick;
        UiEvent<PointerEventData&> callback;
    };
    std::vector<Entry> triggers;

    // The object's trigger, added when it has none (null object: null).
    static EventTrigger* of(SceneObject* object);

    // Adds a callback to the entry for `type` (the entry is created when missing).
    ListenerHandle addListener(UiEventType type, std::function<void(PointerEventData&)> fn);
    bool removeListener(ListenerHandle h);
    void removeAllListeners(UiEventType type);

    bool handles(UiEventType type) const override;
    void onPointerEvent(UiEventType type, PointerEventData& data) override;
    void inspect(Inspector& in) override;
};

}  // namespace eng
