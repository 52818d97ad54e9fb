/*
 * Holds shared tweens and moves each playable one forward once per late frame, by scaled or
 * unscaled time. A kill only marks a tween: the list shrinks after the frame loop, or in killAll
 * when no loop is running, so positions hold while callbacks run. Nested tweens are passed over
 * and dropped, since their sequence plays them.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>

#include "engine/core/time.h"

namespace eng {

void TweenSystem::add(std::shared_ptr<detail::TweenBase> t) {
    if (t) tweens_.push_back(std::move(t));
}

void TweenSystem::onLateFrame() {
    const double dt = Time::deltaTime();
    const double realDt = Time::unscaledDeltaTime();
    updating_ = true;
    // Tweens made by callbacks on the way wait for the next frame.
    for (size_t i = 0, n = tweens_.size(); i < n; ++i) {
        std::shared_ptr<detail::TweenBase> t = tweens_[i];  // callbacks may add tweens
        if (t->killed || t->nested) continue;
        if (!t->ownerAlive()) {
            t->kill(false);  // the owner is gone: no callback may touch it
            continue;
        }
        if (!t->playing) continue;
        double step = t->unscaled ? realDt : dt;
        // A zero step, as when scaled time stands still, moves nothing and so runs no callbacks.
        if (step > 0.0) t->advance(step);
    }
    updating_ = false;
    std::erase_if(tweens_,
                  [](const std::shared_ptr<detail::TweenBase>& t) { return t->killed || t->nested; });
}

int TweenSystem::kill(const void* key, bool complete) {
    if (!key) return 0;
    // Collected first because completeNow and kill run callbacks, which may add tweens and so
    // invalidate an iterator over tweens_.
    std::vector<std::shared_ptr<detail::TweenBase>> matches;
    for (auto& t : tweens_)
        if (!t->killed && !t->nested && t->key() == key) matches.push_back(t);
    for (auto& t : matches) {
        if (complete) t->completeNow();
        t->kill();
    }
    return static_cast<int>(matches.size());
}

int TweenSystem::killAll(bool complete) {
    std::vector<std::shared_ptr<detail::TweenBase>> matches;
    for (auto& t : tweens_)
        if (!t->killed && !t->nested) matches.push_back(t);
    for (auto& t : matches) {
        if (complete) t->completeNow();
        t->kill();
    }
    // Erasing during onLateFrame would shift entries under its index and stored count; its own
    // sweep removes them instead.
    if (!updating_)
        std::erase_if(tweens_, [](const std::shared_ptr<detail::TweenBase>& t) { return t->killed; });
    return static_cast<int>(matches.size());
}

bool TweenSystem::isTweening(const void* key) const {
    if (!key) return false;
    for (auto& t : tweens_)
        if (!t->killed && !t->nested && !t->completed() && t->key() == key && t->ownerAlive()) return true;
    return false;
}

size_t TweenSystem::activeCount() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (!t->killed && !t->nested && t->ownerAlive()) ++n;
    return n;
}

}  // namespace eng
