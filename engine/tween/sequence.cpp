// The timeline of a sequence and the Sequence handle.
#include <algorithm>
#include <numeric>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"

namespace eng {
namespace detail {

// Children are placed by absolute time, not advanced by steps: goTo() in the base turns time into
// a loop and a fraction, render() eases that into a timeline position, and moveTo() plays the
// items between the old position and the new one. Items can be added only before the first play.
class SequenceTween : public TweenBase {
  public:
    struct Item {
        std::shared_ptr<TweenBase> tween;  // or a callback
        std::function<void()> callback;
        double start = 0;
    };

    bool isSequence() const override { return true; }

    // False (with a warning) once the sequence has played.
    bool editable() const {
        if (started_ || pos_ > 0.0 || killed) {
            log::warning("tween: a sequence cannot change once it has started");
            return false;
        }
        return true;
    }

    // The child's span, with its delay and loops, is read here and fixes the length, so set those
    // before adding it. A 2 second tween with a 0.5 second delay added at 1 ends at 3.5.
    void insertTween(double at, const std::shared_ptr<TweenBase>& t) {
        if (!editable()) return;
        if (!canTake(t)) return;
        if (t->infinite()) {
            log::warning("tween: a tween inside a sequence cannot loop forever; it plays once");
            t->loops = 1;
        }
        // goTo() neither kills nor pauses a nested tween at its end, so the next loop can play it
        // again.
        t->nested = true;
        at = std::max(0.0, at);
        items_.push_back({t, {}, at});
        lastStart_ = at;
        extend(at + t->span());
    }

    // A tween can join once, before it has played.
    bool canTake(const std::shared_ptr<TweenBase>& t) const {
        if (!t || t->killed) return false;
        if (t.get() == this || t->nested || t->started() || t->position() > 0.0) {
            log::warning("tween: only a fresh tween can join a sequence");
            return false;
        }
        return true;
    }

    void insertCallback(double at, std::function<void()> f) {
        if (!editable() || !f) return;
        at = std::max(0.0, at);
        items_.push_back({nullptr, std::move(f), at});
        lastStart_ = at;
        extend(at);
    }

    // The length grows by the same amount as the starts: shifting a 2 second timeline by 0.5 makes
    // it 2.5, and an item at 1 moves to 1.5.
    void shift(double by) {
        if (!editable() || by <= 0.0) return;
        for (Item& i : items_) i.start += by;
        lastStart_ += by;
        extend(length_ + by);
    }

    void appendInterval(double d) {
        if (!editable() || d <= 0.0) return;
        extend(length_ + d);
    }

    double length() const { return length_; }
    double lastStart() const { return lastStart_; }

    // The base marks the sequence killed first, so an onKill callback finds editable() false and
    // cannot grow items_ while the loop runs.
    void kill(bool withCallback) override {
        if (killed) return;
        TweenBase::kill(withCallback);
        for (Item& i : items_)
            if (i.tween) i.tween->kill(withCallback && i.tween->ownerAlive());
    }

  protected:
    // With a 2 second linear timeline that restarts, going from 1.9 in loop 0 to 0.1 in loop 1
    // plays to 2, rewinds to -1, then plays to 0.1, so callbacks at 2 and at 0 both run.
    void render(int loop, double frac) override {
        bool backward = loopType == LoopType::Yoyo && loop % 2 != 0;
        double f = backward ? 1.0 - frac : frac;
        // An ease that overshoots puts this outside 0 to length_; playChild() clamps it to each
        // child's own span.
        double target = static_cast<double>(easeValue(static_cast<float>(f))) * length_;
        if (loop != loop_) {
            if (loop > loop_ && loop_ >= 0) {
                // Finish the pass we were in before the next begins.
                moveTo(backward_ ? 0.0 : length_);
                if (killed || !ownerAlive()) return;
            }
            if (!backward) moveTo(-1.0);  // a forward pass starts before everything
            loop_ = loop;
            backward_ = backward;
            if (killed || !ownerAlive()) return;
        }
        moveTo(target);
    }

    // With loop_ back at -1, the next render() opens a first pass instead of finishing the old
    // one.
    void rewindValues() override {
        moveTo(-1.0);
        loop_ = -1;
        backward_ = false;
    }

  private:
    void extend(double end) {
        length_ = std::max(length_, end);
        duration = static_cast<float>(length_);
        order_.clear();
    }

    // Only indices are sorted, and the stable sort keeps items with the same start in the order
    // they were added.
    const std::vector<size_t>& order() {
        if (order_.size() != items_.size()) {
            order_.resize(items_.size());
            std::iota(order_.begin(), order_.end(), size_t{0});
            std::stable_sort(order_.begin(), order_.end(),
                             [this](size_t a, size_t b) { return items_[a].start < items_[b].start; });
        }
        return order_;
    }

    // Plays the timeline from `now_` to `t`: forward runs the callbacks passed
    // and the children in start order; backward (yoyo, rewinding) puts the
    // children back in reverse order so earlier ones have the last word.
    void moveTo(double t) {
        const double from = now_;
        now_ = t;
        const std::vector<size_t>& ord = order();  // fixed once the sequence plays
        if (t >= from) {
            for (size_t idx : ord) {
                Item& it = items_[idx];
                if (!it.tween) {
                    // The range leaves out `from` and takes in `t`: steps to 0.9, 1.0 and 1.1 run
                    // a callback at 1.0 once.
                    if (from < it.start && it.start <= t && !fire(it.callback)) return;
                    continue;
                }
                playChild(*it.tween, t - it.start);
                if (killed || !ownerAlive()) return;
            }
        } else {
            for (auto r = ord.rbegin(); r != ord.rend(); ++r) {
                Item& it = items_[*r];
                if (!it.tween) continue;
                playChild(*it.tween, t - it.start);
                if (killed || !ownerAlive()) return;
            }
        }
    }

    static void playChild(TweenBase& c, double t) {
        if (c.killed) return;
        if (!c.ownerAlive()) {
            c.kill(false);
            return;
        }
        double x = std::min(t, c.span());
        if (x < 0.0) {
            if (!c.started()) return;  // not reached yet: its start values are read when it is
            x = 0.0;
        }
        // A finished child stays at its span and is left alone here; otherwise it would fire
        // onUpdate and write its end value again on every step.
        if (c.started() && x == c.position()) return;
        c.goTo(x);
    }

    std::vector<Item> items_;
    std::vector<size_t> order_;
    double length_ = 0;
    // Start of the item added last, for join(); appendInterval() leaves it unchanged.
    double lastStart_ = 0;
    // Begins below 0 so that a callback at time 0 counts as passed on the first step.
    double now_ = -1.0;
    int loop_ = -1;
    bool backward_ = false;
};

}  // namespace detail

namespace {
// `hold` keeps the tween alive while the caller uses the raw pointer. The result is null for an
// expired handle or a plain tween.
detail::SequenceTween* seq(const std::weak_ptr<detail::TweenBase>& w,
                           std::shared_ptr<detail::TweenBase>& hold) {
    hold = w.lock();
    return hold && hold->isSequence() ? static_cast<detail::SequenceTween*>(hold.get()) : nullptr;
}
}  // namespace

Sequence Tween::sequence(const Object* owner) {
    auto s = std::make_shared<detail::SequenceTween>();
    s->setOwner(owner);
    s->ease = Ease::Linear;
    // Taken before the move below empties `s`.
    std::weak_ptr<detail::TweenBase> weak = s;
    Engine::get().system<TweenSystem>().add(std::move(s));
    return Sequence(std::move(weak));
}

Sequence Sequence::append(const TweenHandle& t) {
    std::shared_ptr<detail::TweenBase> hold;
    if (auto* s = seq(t_, hold)) s->insertTween(s->length(), t.lock());
    return *this;
}

// After append(A) of 1 second, an interval of 0.5 and append(B), this starts at 1.5 together with
// B.
Sequence Sequence::join(const TweenHandle& t) {
    std::shared_ptr<detail::TweenBase> hold;
    if (auto* s = seq(t_, hold)) s->insertTween(s->lastStart(), t.lock());
    return *this;
}

Sequence Sequence::insert(float time, const TweenHandle& t) {
    std::shared_ptr<detail::TweenBase> hold;
    if (auto* s = seq(t_, hold)) s->insertTween(time, t.lock());
    return *this;
}

Sequence Sequence::prepend(const TweenHandle& t) {
    std::shared_ptr<detail::TweenBase> hold;
    auto* s = seq(t_, hold);
    auto child = t.lock();
    // Checked before the shift, or a refused child would leave a gap at the start.
    if (!s || !s->editable() || !s->canTake(child)) return *this;
    s->shift(child->span());
    s->insertTween(0.0, child);
    return *this;
}

Sequence Sequence::appendInterval(float seconds) {
    std::shared_ptr<detail::TweenBase> hold;
    if (auto* s = seq(t_, hold); s && std::isfinite(seconds)) s->appendInterval(seconds);
    return *this;
}

Sequence Sequence::prependInterval(float seconds) {
    std::shared_ptr<detail::TweenBase> hold;
    if (auto* s = seq(t_, hold); s && std::isfinite(seconds)) s->shift(seconds);
    return *this;
}

Sequence Sequence::appendCallback(std::function<void()> f) {
    std::shared_ptr<detail::TweenBase> hold;
    if (auto* s = seq(t_, hold)) s->insertCallback(s->length(), std::move(f));
    return *this;
}

Sequence Sequence::insertCallback(float time, std::function<void()> f) {
    std::shared_ptr<detail::TweenBase> hold;
    if (auto* s = seq(t_, hold); s && std::isfinite(time)) s->insertCallback(time, std::move(f));
    return *this;
}

}  // namespace eng
