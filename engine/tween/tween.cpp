/*
 * Builds the tweens behind the Tween functions and registers them with the TweenSystem. A property
 * tween holds a getter, a setter and a target; launch() gives it an owner, a duration and the
 * default ease, and returns a weak handle. When the delay is over capture() works out the start
 * and the change, and apply() then writes start plus eased change on each step. The Transform
 * lambdas hold raw pointers, so those tweens are tied to the transform's owner, and goTo() does
 * nothing once that owner is gone.
 */
#include "engine/tween/tween.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"

namespace eng {
namespace {

Vector2 diff(const Vector2& a, const Vector2& b) {
    return a - b;
}
Vector3 diff(const Vector3& a, const Vector3& b) {
    return a - b;
}
float diff(float a, float b) {
    return a - b;
}
// Channels are subtracted separately and may go negative: fading alpha from 1 to 0.25 gives a
// change of -0.75.
Color diff(const Color& a, const Color& b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}

// A value read and written through functions, from a start to an end.
template <class T>
class PropertyTween : public detail::TweenBase {
  public:
    std::function<T()> get;
    std::function<void(T)> set;
    // The end value, or an offset from the start when `relative` is set; makeFrom() uses it as the
    // starting value instead.
    T target{};

  protected:
    virtual T changeBetween(const T& from, const T& to) const { return diff(to, from); }
    // With a current value of 5 and a target of 3, the change is -2, or 3 when relative.
    void capture() override {
        // makeFrom() has already moved the property to its start, so reading it again would lose
        // the value to return to.
        if (fromApplied_) return;
        start_ = get();
        T end = relative ? start_ + target : target;
        change_ = changeBetween(start_, end);
    }
    // `loop` is above 0 only for incremental loops, which build on each other: start 0, change 10,
    // halfway through loop 2 gives 25.
    void apply(float e, int loop) override { set(start_ + change_ * (e + static_cast<float>(loop))); }

  public:
    // With a current value of 2 and a target of 10, the property jumps to 10 and the change is -8;
    // with `relativeFrom` it jumps to 12 and the change is -10.
    void makeFrom(bool relativeFrom) override {
        T current = get();
        start_ = relativeFrom ? current + target : target;
        change_ = changeBetween(start_, current);
        fromApplied_ = true;
        set(start_);
    }

  protected:
    T start_{};
    T change_{};
    bool fromApplied_ = false;
};

// Euler angles; the fast mode takes each angle the short way round.
class RotateTween : public PropertyTween<Vector3> {
  public:
    RotateMode mode = RotateMode::Fast;

  protected:
    // In the fast mode 350 to 10 is a change of 20, not -340. A relative turn of 360 therefore
    // comes to nothing there and needs FastBeyond360.
    Vector3 changeBetween(const Vector3& from, const Vector3& to) const override {
        if (mode == RotateMode::FastBeyond360) return to - from;
        return {mathf::deltaAngle(from.x, to.x), mathf::deltaAngle(from.y, to.y),
                mathf::deltaAngle(from.z, to.z)};
    }
};

// A move with `jumps` parabolic hops of height `power` on top of it.
class JumpTween : public PropertyTween<Vector3> {
  public:
    float power = 0;
    int jumps = 1;

  protected:
    // 4f(1 - f) is 0 at both ends of a hop and 1 in the middle. With two jumps, e = 0.25 gives
    // phase 0.5, the top of the first hop, so y is raised by the full `power`.
    void apply(float e, int loop) override {
        Vector3 p = start_ + change_ * (e + static_cast<float>(loop));
        float phase = e * static_cast<float>(jumps);
        float f = phase - std::floor(phase);
        // An ease that overshoots, say to 1.1, would otherwise begin an extra hop beyond the last.
        if (e >= 1.0f) f = 0.0f;
        p.y += power * 4.0f * f * (1.0f - f);
        set(p);
    }
};

TweenSystem& tweens() {
    return Engine::get().system<TweenSystem>();
}

// NaN, infinite and negative times become 0, which makes the tween finish in its first update
// after the delay.
float safeDuration(float d) {
    if (std::isfinite(d) && d >= 0.0f) return d;
    log::warning("tween: a time of ", d, " seconds is not valid; using 0");
    return 0.0f;
}

// The default ease is read now, so changing it later does not affect this tween. The handle's
// setters can still adjust the delay and loops until it starts.
template <class Tw>
TweenHandle launch(std::shared_ptr<Tw> t, const Object* owner, float duration) {
    t->setOwner(owner);
    t->duration = safeDuration(duration);
    t->ease = tweens().defaultEase();
    // Must come before the move, which leaves `t` empty.
    std::weak_ptr<detail::TweenBase> weak = t;
    tweens().add(std::move(t));
    return TweenHandle(std::move(weak));
}

template <class T>
TweenHandle property(const Object* owner, std::function<T()> get, std::function<void(T)> set, T to,
                     float duration) {
    // Calling an empty std::function would throw in the middle of an update. The empty handle
    // returned here ignores further calls.
    if (!get || !set) {
        log::error("tween: a property tween needs a getter and a setter");
        return {};
    }
    auto t = std::make_shared<PropertyTween<T>>();
    t->get = std::move(get);
    t->set = std::move(set);
    t->target = to;
    return launch(std::move(t), owner, duration);
}

template <class T>
TweenHandle property(Transform& tr, std::function<T()> get, std::function<void(T)> set, T to,
                     float duration) {
    return property<T>(tr.owner(), std::move(get), std::move(set), to, duration);
}

enum class Axis { X, Y, Z };
// Returns a reference, so the same helper serves the getter and the setter.
float& axisOf(Vector3& v, Axis a) {
    return a == Axis::X ? v.x : (a == Axis::Y ? v.y : v.z);
}

TweenHandle moveAxis(Transform& tr, Axis a, float to, float duration, bool local) {
    Transform* t = &tr;
    return property<float>(
        tr,
        [t, a, local] {
            Vector3 p = local ? t->localPosition() : t->position();
            return axisOf(p, a);
        },
        [t, a, local](float v) {
            // The position is read again on each step so the other two axes keep their latest
            // values; an X and a Y tween can run together on one transform.
            Vector3 p = local ? t->localPosition() : t->position();
            axisOf(p, a) = v;
            if (local)
                t->setLocalPosition(p);
            else
                t->setPosition(p);
        },
        to, duration);
}

// The angles are read once and then interpolated as plain numbers, so 0 to 720 keeps counting past
// 360 even though the quaternion set on each step holds no number of turns.
TweenHandle rotation(Transform& tr, const Vector3& euler, float duration, RotateMode mode, bool local) {
    Transform* t = &tr;
    auto tw = std::make_shared<RotateTween>();
    tw->mode = mode;
    tw->target = euler;
    tw->get = [t, local] { return local ? t->localEulerAngles() : t->eulerAngles(); };
    tw->set = [t, local](Vector3 e) {
        if (local)
            t->setLocalRotation(Quaternion::euler(e));
        else
            t->setRotation(Quaternion::euler(e));
    };
    return launch(std::move(tw), tr.owner(), duration);
}

TweenHandle jumpTo(Transform& tr, const Vector3& to, float power, int jumps, float duration, bool local) {
    Transform* t = &tr;
    auto tw = std::make_shared<JumpTween>();
    tw->target = to;
    tw->power = std::isfinite(power) ? power : 0.0f;
    // Zero or negative counts still give one hop.
    tw->jumps = std::max(1, jumps);
    tw->get = [t, local] { return local ? t->localPosition() : t->position(); };
    tw->set = [t, local](Vector3 p) {
        if (local)
            t->setLocalPosition(p);
        else
            t->setPosition(p);
    };
    return launch(std::move(tw), tr.owner(), duration);
}

}  // namespace

// Writes all three coordinates on each step, so it overrides a single-axis tween running on the
// same transform.
TweenHandle Tween::move(Transform& tr, const Vector3& to, float duration) {
    Transform* t = &tr;
    return property<Vector3>(
        tr, [t] { return t->position(); }, [t](Vector3 p) { t->setPosition(p); }, to, duration);
}

TweenHandle Tween::moveLocal(Transform& tr, const Vector3& to, float duration) {
    Transform* t = &tr;
    return property<Vector3>(
        tr, [t] { return t->localPosition(); }, [t](Vector3 p) { t->setLocalPosition(p); }, to, duration);
}

TweenHandle Tween::moveX(Transform& t, float to, float d) {
    return moveAxis(t, Axis::X, to, d, false);
}
TweenHandle Tween::moveY(Transform& t, float to, float d) {
    return moveAxis(t, Axis::Y, to, d, false);
}
TweenHandle Tween::moveZ(Transform& t, float to, float d) {
    return moveAxis(t, Axis::Z, to, d, false);
}
TweenHandle Tween::moveLocalX(Transform& t, float to, float d) {
    return moveAxis(t, Axis::X, to, d, true);
}
TweenHandle Tween::moveLocalY(Transform& t, float to, float d) {
    return moveAxis(t, Axis::Y, to, d, true);
}
TweenHandle Tween::moveLocalZ(Transform& t, float to, float d) {
    return moveAxis(t, Axis::Z, to, d, true);
}

TweenHandle Tween::scale(Transform& tr, const Vector3& to, float duration) {
    Transform* t = &tr;
    return property<Vector3>(
        tr, [t] { return t->localScale(); }, [t](Vector3 s) { t->setLocalScale(s); }, to, duration);
}

// Only the end is uniform; each axis starts from its own current scale.
TweenHandle Tween::scale(Transform& t, float uniform, float duration) {
    return scale(t, Vector3{uniform, uniform, uniform}, duration);
}

TweenHandle Tween::rotate(Transform& t, const Vector3& euler, float duration, RotateMode mode) {
    return rotation(t, euler, duration, mode, false);
}

TweenHandle Tween::rotateLocal(Transform& t, const Vector3& euler, float duration, RotateMode mode) {
    return rotation(t, euler, duration, mode, true);
}

TweenHandle Tween::jump(Transform& t, const Vector3& to, float power, int jumps, float duration) {
    return jumpTo(t, to, power, jumps, duration, false);
}

TweenHandle Tween::jumpLocal(Transform& t, const Vector3& to, float power, int jumps, float duration) {
    return jumpTo(t, to, power, jumps, duration, true);
}

TweenHandle Tween::to(const Object* owner, std::function<float()> get, std::function<void(float)> set,
                      float to, float duration) {
    return property<float>(owner, std::move(get), std::move(set), to, duration);
}

TweenHandle Tween::to(const Object* owner, std::function<Vector2()> get, std::function<void(Vector2)> set,
                      Vector2 to, float duration) {
    return property<Vector2>(owner, std::move(get), std::move(set), to, duration);
}

TweenHandle Tween::to(const Object* owner, std::function<Vector3()> get, std::function<void(Vector3)> set,
                      Vector3 to, float duration) {
    return property<Vector3>(owner, std::move(get), std::move(set), to, duration);
}

TweenHandle Tween::to(const Object* owner, std::function<Color()> get, std::function<void(Color)> set,
                      Color to, float duration) {
    return property<Color>(owner, std::move(get), std::move(set), to, duration);
}

TweenHandle Tween::alpha(const Object* owner, std::function<Color()> get, std::function<void(Color)> set,
                         float to, float duration) {
    // Checked here because the lambdas below are never empty, so the check in property() would not
    // notice a missing function.
    if (!get || !set) {
        log::error("tween: an alpha tween needs a getter and a setter");
        return {};
    }
    return property<float>(
        owner, [get] { return get().a; },
        [get, set](float a) {
            // The colour is read again so changes made to red, green and blue during the fade
            // survive.
            Color c = get();
            c.a = a;
            set(c);
        },
        to, duration);
}

// The wait is the tween's duration, not its delay, and `f` is its onComplete, so setting
// onComplete on the returned handle replaces `f`.
TweenHandle Tween::delayedCall(const Object* owner, float delay, std::function<void()> f) {
    auto t = std::make_shared<detail::TweenBase>();
    t->onComplete = std::move(f);
    TweenHandle h = launch(std::move(t), owner, delay);
    return h.setEase(Ease::Linear);
}

// A null target kills nothing rather than everything, and without an engine or a tween system the
// count is 0.
int Tween::kill(const Object* target, bool complete) {
    Engine* e = Engine::current();
    if (!e || !target) return 0;
    TweenSystem* s = e->findSystem<TweenSystem>();
    return s ? s->kill(target, complete) : 0;
}

// Works through the owner, so it reaches the owner's other tweens too, not just those moving this
// transform.
int Tween::kill(const Transform& target, bool complete) {
    return kill(target.owner(), complete);
}

int Tween::killAll(bool complete) {
    Engine* e = Engine::current();
    TweenSystem* s = e ? e->findSystem<TweenSystem>() : nullptr;
    return s ? s->killAll(complete) : 0;
}

bool Tween::isTweening(const Object* target) {
    Engine* e = Engine::current();
    TweenSystem* s = e ? e->findSystem<TweenSystem>() : nullptr;
    return s && target && s->isTweening(target);
}

bool Tween::isTweening(const Transform& target) {
    return isTweening(target.owner());
}

}  // namespace eng
