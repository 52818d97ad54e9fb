/*
 * Turns a time position into values and callbacks. goTo() does the work for playing, completing
 * and sequence children alike: it handles the delay, captures the start once, finds the loop and
 * fraction, renders, then fires the callbacks in order. Any callback may kill the tween or its
 * owner, so each result of fire() is checked before going on.
 */
#include "engine/tween/tween_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::detail {

void TweenBase::setOwner(const Object* owner) {
    if (!owner) return;
    owner_ = owner->lifeToken();
    key_ = owner;
    hasOwner_ = true;
}

// A delay of 0.5 and three loops of 2 seconds give 6.5; an infinite tween counts as one loop.
double TweenBase::span() const {
    double d = std::max(0.0f, duration);
    return std::max(0.0f, delay) + (loops < 0 ? d : d * loops);
}

float TweenBase::easeValue(float f) const {
    if (curve) {
        // The curve's keys span [0, last key time]; progress maps onto that.
        float end = curve->endTime();
        return curve->evaluate(f * (end > 0.0f ? end : 1.0f));
    }
    return easing::evaluate(ease, f);
}

// On odd yoyo loops the fraction is mirrored before easing, so 0.25 is eased as 0.75.
void TweenBase::render(int loop, double frac) {
    bool backward = loopType == LoopType::Yoyo && loop % 2 != 0;
    float f = static_cast<float>(backward ? 1.0 - frac : frac);
    apply(easeValue(f), loopType == LoopType::Incremental ? loop : 0);
}

bool TweenBase::fire(const std::function<void()>& f) {
    if (killed || !ownerAlive()) return false;
    if (f) {
        auto call = f;  // the callback may replace itself
        call();
    }
    return !killed && ownerAlive();
}

void TweenBase::goTo(double t) {
    if (killed || !ownerAlive()) return;
    // Written this way round so that NaN also becomes 0.
    if (!(t > 0.0)) t = 0.0;
    const double prev = pos_;
    pos_ = t;
    const double delayTime = std::max(0.0f, delay);
    if (t < delayTime) {
        if (started_ && t < prev) {  // rewound into the delay
            completedLoops_ = 0;
            complete_ = false;
            rewindValues();
        }
        return;
    }
    if (!started_) {
        started_ = true;
        capture();
        if (!fire(onStart)) return;
    }

    const double d = std::max(0.0f, duration);
    const double body = t - delayTime;
    bool done;
    int loop;
    double frac;
    int loopsDone;
    if (d <= 1e-9) {
        // No duration: every update finishes a loop (all of them when finite).
        done = !infinite();
        loop = infinite() ? 0 : loops - 1;
        frac = 1.0;
        loopsDone = infinite() ? completedLoops_ + (t > prev ? 1 : 0) : loops;
    } else if (!infinite() && body >= d * loops) {
        done = true;
        loop = loops - 1;
        frac = 1.0;
        loopsDone = loops;
    } else {
        // With a delay of 0.5 and a duration of 2, time 5 leaves 4.5 of body: loop 2, fraction
        // 0.25.
        double q = std::floor(body / d);
        // Keeps the cast to int in range on very long runs.
        q = std::min(q, static_cast<double>(std::numeric_limits<int>::max() - 1));
        done = false;
        loop = static_cast<int>(q);
        frac = std::clamp((body - q * d) / d, 0.0, 1.0);
        loopsDone = loop;
    }

    render(loop, frac);
    if (!fire(onUpdate)) return;
    if (loopsDone > completedLoops_) {
        int n = loopsDone - completedLoops_;
        completedLoops_ = loopsDone;
        // A large step can finish several loops: going from 1 to 4 runs the callback three times.
        for (int i = 0; i < n; ++i)
            if (!fire(onStepComplete)) return;
    } else {
        completedLoops_ = loopsDone;  // moved back
    }
    if (!done) {
        complete_ = false;
        return;
    }
    if (complete_) return;
    complete_ = true;
    if (!fire(onComplete)) return;
    if (!complete_) return;  // restarted by its own callback
    // A sequence replays its children on every loop, so it alone ends them.
    if (nested) return;
    if (autoKill)
        kill();
    else
        playing = false;
}

void TweenBase::completeNow() {
    if (killed || infinite()) return;
    goTo(span());
}

// started_ stays true, so the captured start values are kept and onStart does not fire again.
void TweenBase::restart() {
    if (killed) return;
    pos_ = 0;
    completedLoops_ = 0;
    complete_ = false;
    playing = true;
    if (started_ && ownerAlive()) rewindValues();
}

void TweenBase::kill(bool withCallback) {
    if (killed) return;
    // Set before the callback so that a kill() from inside onKill returns at once.
    killed = true;
    playing = false;
    if (withCallback && onKill && ownerAlive()) {
        auto call = onKill;
        call();
    }
}

}  // namespace eng::detail
