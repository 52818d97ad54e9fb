/*
 * Keeps listeners in the order added, each under a handle from one counter shared by all lists;
 * handles start at 1, which leaves 0 to mean no listener.
 */
#include "game/services/ad_event.h"

namespace game {

namespace {
AdListenerHandle nextHandle() {
    static AdListenerHandle next = 0;
    return ++next;
}
}  // namespace

AdListenerHandle AdEvent::add(Callback cb) {
    if (!cb) return 0;
    AdListenerHandle h = nextHandle();
    listeners_.push_back({h, std::make_shared<Callback>(std::move(cb))});
    return h;
}

bool AdEvent::remove(AdListenerHandle h) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->handle == h) {
            listeners_.erase(it);
            return true;
        }
    }
    return false;
}

bool AdEvent::contains(AdListenerHandle h) const {
    for (auto& l : listeners_)
        if (l.handle == h) return true;
    return false;
}

void AdEvent::raise(const std::string& id) const {
    // The copy shares the callbacks, so a listener that removes itself stays alive until its call
    // returns.
    auto copy = listeners_;
    for (auto& l : copy)
        if (l.callback && *l.callback) (*l.callback)(id);
}

}  // namespace game
