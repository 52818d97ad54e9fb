#pragma once
// An event an object owns and others subscribe to. The emitter raises it
// without knowing its listeners; every subscription is tied to a subscriber
// object (a component, a scene object) and ends when that object is destroyed,
// so a listener is never called after its owner is gone and nobody has to
// remember to unsubscribe.
//
//   enemy.onDie.subscribe(*this, [this](const EnemyDeath& d) { book(d); });
//
// Listeners run in the order they subscribed. raise() works on a copy of the
// list, so a listener may subscribe, unsubscribe or destroy objects.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace eng {

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    // Calls `listener` on every raise while `subscriber` lives.
    void subscribe(const Object& subscriber, Listener listener) {
        if (!listener) return;
        entries_.push_back({subscriber.lifeToken(), std::move(listener)});
    }
    // Ends every subscription of `subscriber`.
    void unsubscribe(const Object& subscriber) {
        const LifeToken* token = subscriber.lifeToken().get();
        std::erase_if(entries_, [token](const Entry& e) { return e.token.lock().get() == token; });
    }
    void clear() { entries_.clear(); }

    void raise(Args... args) {
        std::erase_if(entries_, [](const Entry& e) { return !e.live(); });
        std::vector<Entry> copy = entries_;
        for (const Entry& e : copy)
            if (e.live()) e.listener(args...);
    }

    // Subscriptions whose subscriber still lives.
    int listenerCount() const {
        return static_cast<int>(
            std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live(); }));
    }

  private:
    struct Entry {
        std::weak_ptr<LifeToken> token;
        Listener listener;
        bool live() const {
            auto t = token.lock();
            return t && t->target;
        }
    };
    std::vector<Entry> entries_;
};

}  // namespace eng
