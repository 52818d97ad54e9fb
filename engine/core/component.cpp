/*
 * Forwards a component's routine and invoke requests to the engine, and its name and transform
 * lookups to the owning scene object. Switching a component on or off and freeing it also keep the
 * engine's lists in step with the component's own flags.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace eng {

// The copy starts without owner, lifecycle flags or live index, so a clone is not mistaken for a
// component already in the engine's lists.
Component::Component(const Component& o) : Object(o), enabled_(o.enabled_) {}

Component::~Component() {
    // Freed without the engine's destruction (for example moved under an object
    // being destroyed): it must not stay in the frame lists.
    if (liveIndex_ >= 0)
        if (Engine* e = Engine::current()) e->forgetComponent(this);
}

// Valid only once the component has an owner; one just constructed or copied has none. The same
// holds for name().
Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    SceneObject::noteStructureChange();
    // Before creation or in an inactive hierarchy just the flag changes; the engine is told only
    // when the switch takes effect now.
    if (!created_ || !owner_ || !owner_->activeInHierarchy()) return;
    if (e)
        Engine::get().activate(this);
    else
        Engine::get().deactivate(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !destroying_; }

RoutineHandle Component::startRoutine(Routine r) { return Engine::get().startRoutine(this, std::move(r)); }
void Component::stopRoutine(RoutineHandle& h) {
    Engine::get().stopRoutine(h);
    h = {};
}
void Component::stopAllRoutines() { Engine::get().stopRoutinesOf(this); }

// The -1 stands where invokeRepeating passes its rate, for a call that does not repeat.
void Component::invoke(const std::string& method, float delay) { Engine::get().addInvoke(this, method, delay, -1); }
void Component::invokeRepeating(const std::string& method, float delay, float rate) {
    Engine::get().addInvoke(this, method, delay, rate);
}
void Component::cancelInvoke() { Engine::get().cancelInvokes(this, nullptr); }
void Component::cancelInvoke(const std::string& method) { Engine::get().cancelInvokes(this, &method); }
bool Component::isInvoking() const { return Engine::get().isInvoking(this, nullptr); }
bool Component::isInvoking(const std::string& method) const { return Engine::get().isInvoking(this, &method); }

}  // namespace eng
