#pragma once
// A list of callbacks with handles: add returns a handle that removes that one
// callback again; removeAllListeners clears the list. Listeners are called in the
// order they were added, over a copy of the list, so a callback may add or
// remove listeners (its own included) while the event runs.
//
// Listeners are run-time wiring: copying an event (when a template is
// instantiated) gives an empty list, so a copy never calls into the original's
// targets. Moving keeps them.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

using ListenerHandle = uint64_t;

// Handles are unique in the process, so one handle never names another event's listener.
inline ListenerHandle nextListenerHandle() {
    static ListenerHandle next = 0;
    return ++next;
}

template <class... Args>
class UiEvent {
  public:
    using Callback = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) { return *this; }
    // Moving (a vector growing) keeps the listeners.
    UiEvent(UiEvent&& o) noexcept : listeners_(std::move(o.listeners_)) {}
    UiEvent& operator=(UiEvent&& o) noexcept {
        listeners_ = std::move(o.listeners_);
        return *this;
    }
    ~UiEvent() { *alive_ = false; }

    ListenerHandle addListener(Callback cb) {
        if (!cb) return 0;
        ListenerHandle h = nextListenerHandle();
        listeners_.push_back({h, std::make_shared<Callback>(std::move(cb))});
        return h;
    }
    // Calls `fn` on the object behind the weak handle `owner` (anything with a
    // get() that is null once the object is gone) while that object lives.
    template <class Handle, class T>
    ListenerHandle addListener(Handle owner, void (T::*fn)(Args...)) {
        return addListener([owner = std::move(owner), fn](Args... args) {
            if (T* target = owner.get()) (target->*fn)(args...);
        });
    }
    // True when the handle named a listener of this event.
    bool removeListener(ListenerHandle h) {
        for (size_t i = 0; i < listeners_.size(); ++i) {
            if (listeners_[i].handle == h) {
                listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void invoke(Args... args) const {
        auto copy = listeners_;
        std::shared_ptr<bool> alive = alive_;
        for (const Entry& e : copy) {
            // The owner may be destroyed by a listener: stop then.
            if (!*alive) return;
            // A listener removed by an earlier one in this round is skipped.
            bool still = false;
            for (const Entry& cur : listeners_) still = still || cur.handle == e.handle;
            if (still) (*e.fn)(args...);
        }
    }

  private:
    struct Entry {
        ListenerHandle handle;
        std::shared_ptr<Callback> fn;
    };
    std::vector<Entry> listeners_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace eng
