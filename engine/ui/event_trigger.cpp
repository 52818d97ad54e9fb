/*
 * Keeps callbacks grouped by event type and raises them when the object may be interacted with.
 * addListener reuses the first entry of a type, but triggers is public, so the other methods also
 * cope with several entries of one type.
 */
#include "engine/ui/event_trigger.h"

#include "engine/core/scene_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event_system.h"

namespace eng {

EventTrigger* EventTrigger::of(SceneObject* object) {
    if (!object) return nullptr;
    if (auto* t = object->getComponent<EventTrigger>()) return t;
    return object->addComponent<EventTrigger>();
}

ListenerHandle EventTrigger::addListener(UiEventType type, std::function<void(PointerEventData&)> fn) {
    for (Entry& e : triggers)
        if (e.eventID == type) return e.callback.addListener(std::move(fn));
    triggers.push_back(Entry{type, {}});
    return triggers.back().callback.addListener(std::move(fn));
}

bool EventTrigger::removeListener(ListenerHandle h) {
    for (Entry& e : triggers)
        if (e.callback.removeListener(h)) return true;
    return false;
}

// The emptied entry stays in the list; handles then stops claiming the type because it counts
// listeners, not entries.
void EventTrigger::removeAllListeners(UiEventType type) {
    for (Entry& e : triggers)
        if (e.eventID == type) e.callback.removeAllListeners();
}

bool EventTrigger::handles(UiEventType type) const {
    for (const Entry& e : triggers)
        if (e.eventID == type && e.callback.listenerCount() > 0) return true;
    return false;
}

void EventTrigger::onPointerEvent(UiEventType type, PointerEventData& data) {
    SceneObject* o = gameObject();
    if (!o || !UiEventSystem::groupsAllowInteraction(o)) return;
    // One enabled selectable that is not interactable silences the trigger; a disabled selectable
    // has no say.
    for (Selectable* s : o->getComponents<Selectable>())
        if (s->enabled() && !s->interactable()) return;
    // Entries may be added by a callback, and the trigger may be destroyed by one.
    Ref<EventTrigger> self(this);
    // self is tested before triggers is read, and the size is read again each round, so an entry
    // added by a callback is reached in the same event if its type matches.
    for (size_t i = 0; self && i < triggers.size(); ++i)
        if (triggers[i].eventID == type) triggers[i].callback.invoke(data);
}

void EventTrigger::inspect(Inspector& in) {
    std::vector<int> types;
    for (const Entry& e : triggers) types.push_back(static_cast<int>(e.eventID));
    in.readOnly("entries", types);
}

}  // namespace eng
