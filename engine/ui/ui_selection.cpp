/*
 * Reads and writes the selection kept by the current engine's event system; with no engine,
 * reading gives null and writing does nothing.
 */
#include "engine/ui/ui_selection.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_event_system.h"

namespace eng {

SceneObject* UiSelection::current() {
    Engine* e = Engine::current();
    auto* ui = e ? e->findSystem<UiEventSystem>() : nullptr;
    return ui ? ui->selected() : nullptr;
}

void UiSelection::set(SceneObject* object) {
    if (Engine::current()) UiEventSystem::get().setSelected(object);
}

}  // namespace eng
