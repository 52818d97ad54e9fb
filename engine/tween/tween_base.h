#pragma once
// The timeline every tween and sequence shares: delay, duration, loops, ease,
// callbacks and the life of its owner. Game code uses it through TweenHandle
// (tween.h); the types here are the engine side.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/easing.h"

namespace eng {

enum class LoopType {
    Restart,      // every loop runs from the start value to the end value
    Yoyo,         // loops alternate forward and backward
    Incremental,  // every loop continues from where the last one ended
};

namespace detail {

class TweenBase {
  public:
    virtual ~TweenBase() = default;

    // Options (set before the tween starts playing; most are read every update).
    float delay = 0;
    float duration = 0;
    Ease ease = Ease::OutQuad;
    std::shared_ptr<const AnimationCurve> curve;  // replaces `ease` when set
    int loops = 1;                                // -1: forever
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool unscaled = false;
    bool autoKill = true;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // The object the tween animates or belongs to: the tween dies with it.
    void setOwner(const Object* owner);
    const void* key() const { return key_; }
    bool ownerAlive() const { return !hasOwner_ || (owner_ && owner_->target); }

    // State.
    bool playing = true;
    bool killed = false;
    bool nested = false;  // played by a sequence, not by the system
    bool started() const { return started_; }
    bool completed() const { return complete_; }
    double position() const { return pos_; }
    int completedLoops() const { return completedLoops_; }
    bool infinite() const { return loops < 0; }
    // Delay plus every loop (one loop when infinite).
    double span() const;

    // Moves the playhead to `t` seconds since creation (delay included),
    // writing the animated values and running the callbacks it passes.
    void goTo(double t);
    void advance(double dt) { goTo(pos_ + dt); }
    // Jumps to the end (finite loops only) with its callbacks.
    void completeNow();
    // Back to the start value, playing again.
    void restart();
    // Stops for good; onKill runs if `withCallback` and the owner is still there.
    virtual void kill(bool withCallback = true);
    // Makes the current value the end and the target value the start, now.
    virtual void makeFrom(bool /*relativeFrom*/) {}
    // Sequences refuse children once they have played.
    virtual bool isSequence() const { return false; }

  protected:
    // Reads the start values (when the delay is over, or at once for from()).
    virtual void capture() {}
    // Writes the value for eased progress `e` of loop `loop`.
    virtual void apply(float /*e*/, int /*loop*/) {}
    // Puts the values back to where the tween started.
    virtual void rewindValues() { render(0, 0.0); }
    // Loop `loop` at fraction `frac` of its duration: yoyo reversal, ease, apply.
    virtual void render(int loop, double frac);
    float easeValue(float f) const;
    // Runs a callback if the tween is still alive; false when it should stop.
    bool fire(const std::function<void()>& f);

    bool started_ = false;
    bool complete_ = false;
    double pos_ = 0;
    int completedLoops_ = 0;

  private:
    std::shared_ptr<LifeToken> owner_;
    const void* key_ = nullptr;
    bool hasOwner_ = false;
};

}  // namespace detail
}  // namespace eng
