/*
 * Keeps a list of registered animators without duplicates and, in the late frame, evaluates those
 * still alive and enabled with the scaled or unscaled frame time, as each one's setting asks.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace eng {

AnimationSystem* AnimationSystem::current() {
    Engine* e = Engine::current();
    return e ? &e->system<AnimationSystem>() : nullptr;
}

void AnimationSystem::add(Animator* a) {
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::remove(Animator* a) {
    auto it = std::find(animators_.begin(), animators_.end(), a);
    if (it != animators_.end()) animators_.erase(it);
}

void AnimationSystem::onLateFrame() {
    // Event handlers may enable, disable or destroy animators: walk a copy of weak handles.
    snapshot_.assign(animators_.begin(), animators_.end());
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    for (auto& ref : snapshot_) {
        Animator* a = ref.get();
        // Tested just before each call, so an animator destroyed or disabled by an earlier one's
        // handlers is passed over.
        if (!a || !a->isActiveAndEnabled()) continue;
        a->evaluate(a->useUnscaledTime ? unscaled : scaled);
    }
    snapshot_.clear();
}

}  // namespace eng
