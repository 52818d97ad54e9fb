#pragma once
// Tweens: animate a transform or any property over time.
//
//   Tween::moveLocalX(panel->transform(), 0.0f, 0.2f).setEase(Ease::Linear);
//   Tween::scale(card->transform(), 1.1f, 0.5f).setEase(Ease::OutBack).onComplete([this] { showNext(); });
//   Tween::rotateLocal(card->transform(), {0, 1800, 0}, 0.5f,
//   RotateMode::FastBeyond360).setEase(Ease::InExpo); Tween::to(image, [image] { return image->fillAmount();
//   }, [image](float f) { image->setFillAmount(f); },
//             0.0f, 1.0f);
//   Tween::sequence(this).append(fadeIn).appendInterval(1.0f).append(fadeOut);
//
// A tween starts playing at once: it advances in the late stage of every
// frame (already in the frame it was made in, when made before that stage),
// in game time unless setUpdate(true) asks for real time. Start values are read when the delay
// is over, so a tween continues from wherever its target is by then. A tween
// belongs to an owner object (the transform's scene object, or the object
// passed to to()); it dies silently with it. Handles are weak: every call on
// a handle whose tween has ended is a harmless no-op.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/core/math.h"
#include "engine/tween/tween_base.h"

namespace eng {

class Object;
class SceneObject;
class Transform;

enum class RotateMode {
    Fast,           // each angle takes the short way round (never more than 180 degrees)
    FastBeyond360,  // the angles are reached literally: 0 -> 720 turns twice
};

template <class Self>
class TweenControl {
  public:
    // True until the tween is killed or, with auto-kill, has completed.
    bool active() const {
        auto t = t_.lock();
        return t && !t->killed;
    }
    bool isPlaying() const {
        auto t = t_.lock();
        return t && !t->killed && t->playing && !t->completed();
    }
    bool isComplete() const {
        auto t = t_.lock();
        return t && t->completed();
    }
    // Seconds of one loop (of all loops with `includeLoops`; -1 when infinite).
    float duration(bool includeLoops = false) const {
        auto t = t_.lock();
        if (!t) return 0.0f;
        if (!includeLoops) return t->duration;
        return t->infinite() ? -1.0f : t->duration * static_cast<float>(t->loops);
    }
    // Seconds played since the delay ended, over all loops.
    float elapsed() const {
        auto t = t_.lock();
        return t ? static_cast<float>(std::max(0.0, t->position() - std::max(0.0f, t->delay))) : 0.0f;
    }
    int completedLoops() const {
        auto t = t_.lock();
        return t ? t->completedLoops() : 0;
    }

    Self setEase(Ease e) {
        if (auto t = t_.lock()) {
            t->ease = e;
            t->curve.reset();
        }
        return self();
    }
    // The curve's keys should run from value 0 at time 0 to value 1 at their last time.
    Self setEase(const AnimationCurve& c) {
        if (auto t = t_.lock()) t->curve = std::make_shared<const AnimationCurve>(c);
        return self();
    }
    Self setDelay(float seconds) {
        if (auto t = t_.lock(); t && !t->started())
            t->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
        return self();
    }
    // `count` loops (-1: forever; 0 counts as 1).
    Self setLoops(int count, LoopType type = LoopType::Restart) {
        if (auto t = t_.lock(); t && !t->started()) {
            t->loops = count < 0 ? -1 : std::max(1, count);
            t->loopType = type;
        }
        return self();
    }
    // The end value is an offset from the start value.
    Self setRelative(bool on = true) {
        if (auto t = t_.lock(); t && !t->started()) t->relative = on;
        return self();
    }
    // Plays from the given value to the current one: the target jumps to the
    // given value (plus the current one with `relativeFrom`) right now.
    Self from(bool relativeFrom = false) {
        if (auto t = t_.lock(); t && !t->killed && !t->started()) t->makeFrom(relativeFrom);
        return self();
    }
    // Real (unscaled) time: keeps running while the game is paused.
    Self setUpdate(bool unscaledTime) {
        if (auto t = t_.lock()) t->unscaled = unscaledTime;
        return self();
    }
    // Off: a completed tween stays (paused at its end) until killed or restarted.
    Self setAutoKill(bool on) {
        if (auto t = t_.lock()) t->autoKill = on;
        return self();
    }
    // Each replaces an earlier callback of its kind.
    Self onStart(std::function<void()> f) { return setCallback(&detail::TweenBase::onStart, std::move(f)); }
    Self onUpdate(std::function<void()> f) { return setCallback(&detail::TweenBase::onUpdate, std::move(f)); }
    // After every loop (with one loop, just before onComplete).
    Self onStepComplete(std::function<void()> f) {
        return setCallback(&detail::TweenBase::onStepComplete, std::move(f));
    }
    Self onComplete(std::function<void()> f) {
        return setCallback(&detail::TweenBase::onComplete, std::move(f));
    }
    Self onKill(std::function<void()> f) { return setCallback(&detail::TweenBase::onKill, std::move(f)); }

    void pause() {
        if (auto t = t_.lock()) t->playing = false;
    }
    void play() {
        if (auto t = t_.lock(); t && !t->killed && !t->completed()) t->playing = true;
    }
    void restart() {
        if (auto t = t_.lock()) t->restart();
    }
    // Jumps to the end with the callbacks on the way (not for infinite loops).
    void complete() {
        if (auto t = t_.lock()) t->completeNow();
    }
    // Stops the tween where it is, or at its end with `complete`.
    void kill(bool complete = false) {
        auto t = t_.lock();
        if (!t || t->killed) return;
        if (complete) t->completeNow();
        t->kill();
    }
    void reset() { t_.reset(); }

    std::shared_ptr<detail::TweenBase> lock() const { return t_.lock(); }

  protected:
    TweenControl() = default;
    explicit TweenControl(std::weak_ptr<detail::TweenBase> t) : t_(std::move(t)) {}
    Self& self() { return static_cast<Self&>(*this); }
    Self setCallback(std::function<void()> detail::TweenBase::*member, std::function<void()> f) {
        if (auto t = t_.lock()) (*t).*member = std::move(f);
        return self();
    }
    std::weak_ptr<detail::TweenBase> t_;
};

// A weak handle to a tween or sequence.
class TweenHandle : public TweenControl<TweenHandle> {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<detail::TweenBase> t) : TweenControl(std::move(t)) {}
};

// A timeline of tweens, intervals and callbacks, itself a tween (delay,
// loops, ease over the whole timeline, callbacks). Elements are added before
// it first plays; tweens added become part of it and stop playing on their own.
class Sequence : public TweenControl<Sequence> {
  public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<detail::TweenBase> t) : TweenControl(std::move(t)) {}
    operator TweenHandle() const { return TweenHandle(t_); }

    // At the end of the timeline.
    Sequence append(const TweenHandle& t);
    // At the same time as the element added last.
    Sequence join(const TweenHandle& t);
    // At `time` seconds into the timeline.
    Sequence insert(float time, const TweenHandle& t);
    // At the start, moving everything else later.
    Sequence prepend(const TweenHandle& t);
    Sequence appendInterval(float seconds);
    Sequence prependInterval(float seconds);
    Sequence appendCallback(std::function<void()> f);
    Sequence insertCallback(float time, std::function<void()> f);
};

class Tween {
  public:
    // Transform tweens (world and local position, one axis, scale, rotation in
    // Euler degrees); they belong to the transform's scene object.
    static TweenHandle move(Transform& t, const Vector3& to, float duration);
    static TweenHandle moveLocal(Transform& t, const Vector3& to, float duration);
    static TweenHandle moveX(Transform& t, float to, float duration);
    static TweenHandle moveY(Transform& t, float to, float duration);
    static TweenHandle moveZ(Transform& t, float to, float duration);
    static TweenHandle moveLocalX(Transform& t, float to, float duration);
    static TweenHandle moveLocalY(Transform& t, float to, float duration);
    static TweenHandle moveLocalZ(Transform& t, float to, float duration);
    static TweenHandle scale(Transform& t, const Vector3& to, float duration);
    static TweenHandle scale(Transform& t, float uniform, float duration);
    static TweenHandle rotate(Transform& t, const Vector3& euler, float duration,
                              RotateMode mode = RotateMode::Fast);
    static TweenHandle rotateLocal(Transform& t, const Vector3& euler, float duration,
                                   RotateMode mode = RotateMode::Fast);
    // Moves to `to` while hopping `jumps` times `power` units high.
    static TweenHandle jump(Transform& t, const Vector3& to, float power, int jumps, float duration);
    static TweenHandle jumpLocal(Transform& t, const Vector3& to, float power, int jumps, float duration);

    // Any property, through a getter and a setter; `owner` (may be null) is
    // the object the tween belongs to and dies with.
    static TweenHandle to(const Object* owner, std::function<float()> get, std::function<void(float)> set,
                          float to, float duration);
    static TweenHandle to(const Object* owner, std::function<Vector2()> get, std::function<void(Vector2)> set,
                          Vector2 to, float duration);
    static TweenHandle to(const Object* owner, std::function<Vector3()> get, std::function<void(Vector3)> set,
                          Vector3 to, float duration);
    static TweenHandle to(const Object* owner, std::function<Color()> get, std::function<void(Color)> set,
                          Color to, float duration);
    // Only the alpha of a colour property (its red, green and blue are left alone).
    static TweenHandle alpha(const Object* owner, std::function<Color()> get, std::function<void(Color)> set,
                             float to, float duration);

    // Calls `f` after `delay` seconds (game time unless setUpdate(true)).
    static TweenHandle delayedCall(const Object* owner, float delay, std::function<void()> f);
    // An empty sequence owned by `owner` (may be null).
    static Sequence sequence(const Object* owner = nullptr);

    // Kills the tweens of an owner (not those inside sequences), completing
    // them first with `complete`; returns how many.
    static int kill(const Object* target, bool complete = false);
    static int kill(const Transform& target, bool complete = false);
    static int killAll(bool complete = false);
    // True while the owner has a tween that has not finished (paused ones count).
    static bool isTweening(const Object* target);
    static bool isTweening(const Transform& target);
};

}  // namespace eng
