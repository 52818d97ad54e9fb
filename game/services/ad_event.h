#pragma once
// The callback lists the ads facade carries ("a rewarded video is ready", "a
// banner is ready"), each callback taking the network's ad unit or zone id.
//
// An AdEvent is a value: screens read the list from the facade, add or remove
// their handler and write it back. add() returns a handle that removes that one
// handler again; AdSubscription does this on its own when it is reset or
// destroyed, so a screen that goes away never stays on the list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game {

using AdListenerHandle = std::uint64_t;

class AdEvent {
  public:
    using Callback = std::function<void(const std::string& id)>;

    // A handle unique in the process (0 for an empty callback).
    AdListenerHandle add(Callback cb);
    // True when the handle named a listener of this list.
    bool remove(AdListenerHandle h);
    bool contains(AdListenerHandle h) const;
    size_t size() const { return listeners_.size(); }
    bool empty() const { return listeners_.empty(); }
    void clear() { listeners_.clear(); }
    // Calls every listener, in the order added, over a copy of the list (a
    // listener may remove itself).
    void raise(const std::string& id) const;

  private:
    struct Listener {
        AdListenerHandle handle;
        std::shared_ptr<Callback> callback;
    };
    std::vector<Listener> listeners_;
};

// Owns one subscription: reset() (or destruction) removes the handler. A copy
// starts empty, so a copied component never removes the original's handler.
class AdSubscription {
  public:
    using Remover = std::function<void()>;

    AdSubscription() = default;
    explicit AdSubscription(Remover remover) : remove_(std::move(remover)) {}
    AdSubscription(const AdSubscription&) {}
    AdSubscription& operator=(const AdSubscription&) {
        reset();
        return *this;
    }
    AdSubscription(AdSubscription&& o) noexcept : remove_(std::exchange(o.remove_, nullptr)) {}
    AdSubscription& operator=(AdSubscription&& o) noexcept {
        if (this != &o) {
            reset();
            remove_ = std::exchange(o.remove_, nullptr);
        }
        return *this;
    }
    ~AdSubscription() { reset(); }

    bool active() const { return static_cast<bool>(remove_); }
    // Removes the handler (once).
    void reset() {
        if (auto r = std::exchange(remove_, nullptr)) r();
    }
    // Forgets the handler without removing it (it removed itself).
    void release() { remove_ = nullptr; }

  private:
    Remover remove_;
};

}  // namespace game
