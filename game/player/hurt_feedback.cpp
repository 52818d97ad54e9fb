/*
 * Turns each hurt event from the player into two timed effects, a screen flash and up to kMarks
 * direction marks. A hit only sets timers, strengths and source positions; each frame then runs
 * the timers down, recomputes the live marks' bearings from the main camera and hands over to
 * apply(), which alone writes to the images. Time is unscaled, so the effects fade at the same
 * pace when the game is slowed or paused.
 */
#include "game/player/hurt_feedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "kit/fps_player.h"
#include "kit/player_weapons.h"

namespace game {

namespace {
constexpr eng::Color kRed{0.9f, 0.08f, 0.06f, 1.0f};
// A new hit renews a mark pointing within this many degrees of it.
constexpr float kSameSide = 20.0f;
}  // namespace

float HurtFeedback::bearing(const eng::Vector3& eye, const eng::Vector3& forward, const eng::Vector3& source) {
    const float fx = forward.x, fz = forward.z;
    const float dx = source.x - eye.x, dz = source.z - eye.z;
    if (fx * fx + fz * fz < 1e-10f || dx * dx + dz * dz < 1e-10f) return 0;
    // Signed angle from the view's heading to the source's, clockwise seen from above.
    const float a = std::atan2(dx, dz) - std::atan2(fx, fz);
    // The difference of two atan2 headings can reach a full turn either way, so it is wrapped into
    // (-180, 180]: a source at heading 170 seen from a view at -170 gives 340, which becomes -20,
    // slightly to the left.
    float deg = a * 180.0f / 3.14159265f;
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;
}

void HurtFeedback::onCreate() {
    eng::SceneObject* o = gameObject();
    if (!flash)
        if (eng::SceneObject* f = o->findChild("flash")) flash = f->getComponent<eng::Image>();
    for (int i = 0; i < kMarks; ++i)
        if (!marks[i])
            if (eng::SceneObject* m = o->findChild("mark" + std::to_string(i))) marks[i] = m->getComponent<eng::Image>();
    // Both timers start at zero, so this first pass hides every image that was found.
    apply();
}

void HurtFeedback::subscribe() {
    // Called every frame because the player may not exist yet; once it is found, player_ stops a
    // second subscription, which would handle each hit twice.
    if (player_) return;
    kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get();
    kit::FPSPlayer* p = pw ? pw->FPSPlayerComponent.get() : nullptr;
    if (!p) return;
    player_ = p;
    p->onHurt.subscribe(*this, [this](const kit::PlayerHurt& h) { hurt(h); });
}

eng::Transform* HurtFeedback::view() const {
    eng::Camera* cam = eng::Camera::main();
    return cam ? &cam->transform() : nullptr;
}

void HurtFeedback::hurt(const kit::PlayerHurt& h) {
    // Written as a negation so that NaN damage is rejected along with zero and negative values.
    if (!(h.damage > 0)) return;
    // A graze shows faintly, a heavy hit (a quarter of a full bar) at full strength.
    const float peak = 0.3f + 0.5f * std::clamp(h.damage / 25.0f, 0.0f, 1.0f);
    // Must run before flashLeft_ is reset, since flashAlpha() reads it. A flash of peak 0.8 with
    // half its time left shows 0.4; a new hit of 1 damage has a peak of 0.32, so 0.4 is kept and
    // the flash never dims on a hit.
    flashPeak_ = flashLeft_ > 0 ? std::max(peak, flashAlpha()) : peak;
    flashLeft_ = kFlashSeconds;
    if (h.hasSource) {
        if (eng::Transform* v = view()) {
            const float b = bearing(v->position(), v->forward(), h.source);
            Mark* slot = nullptr;
            for (Mark& m : marks_)
                if (m.left > 0 && std::fabs(bearing(v->position(), v->forward(), m.source) - b) < kSameSide) slot = &m;
            // Expired marks sit at exactly 0, so the smallest time left picks a free slot first,
            // and otherwise the mark closest to vanishing.
            if (!slot)
                slot = &*std::min_element(marks_.begin(), marks_.end(),
                                          [](const Mark& a, const Mark& c) { return a.left < c.left; });
            slot->source = h.source;
            slot->left = kMarkSeconds;
            slot->bearing = b;
        }
    }
    apply();
}

float HurtFeedback::flashAlpha() const {
    return flashLeft_ > 0 ? flashPeak_ * flashLeft_ / kFlashSeconds : 0.0f;
}

int HurtFeedback::marksShown() const {
    return static_cast<int>(std::count_if(marks_.begin(), marks_.end(), [](const Mark& m) { return m.left > 0; }));
}

// Here i counts showing marks, not slots: with slots 1 and 3 live, i = 1 gives slot 3. Past the
// last one the result is 0, the same as straight ahead.
float HurtFeedback::markBearing(int i) const {
    int n = 0;
    for (const Mark& m : marks_)
        if (m.left > 0 && n++ == i) return m.bearing;
    return 0;
}

void HurtFeedback::onFrame() {
    subscribe();
    const float dt = eng::Time::unscaledDeltaTime();
    flashLeft_ = std::max(0.0f, flashLeft_ - dt);
    eng::Transform* v = view();
    for (Mark& m : marks_) {
        if (m.left <= 0) continue;
        m.left = std::max(0.0f, m.left - dt);
        if (v) m.bearing = bearing(v->position(), v->forward(), m.source);  // turns with the view
    }
    apply();
}

void HurtFeedback::apply() {
    if (eng::Image* f = flash.get()) {
        const float a = flashAlpha();
        f->gameObject()->setActive(a > 0);
        eng::Color c = kRed;
        c.a = a;
        f->setColor(c);
    }
    for (int i = 0; i < kMarks; ++i) {
        eng::Image* img = marks[i].get();
        if (!img) continue;
        const Mark& m = marks_[i];
        img->gameObject()->setActive(m.left > 0);
        if (m.left <= 0) continue;
        // Bright at first, fading through the last two thirds.
        const float t = m.left / kMarkSeconds;
        eng::Color c = kRed;
        c.a = std::min(1.0f, 1.5f * t) * 0.9f;
        img->setColor(c);
        const float rad = m.bearing * 3.14159265f / 180.0f;
        auto* rt = eng::RectTransform::of(img->gameObject());
        // Sine on x and cosine on y put bearing 0 above the crosshair; with radius 150, bearing 90
        // lands at (150, 0), to the right.
        rt->setAnchoredPosition({radius * std::sin(rad), radius * std::cos(rad)});
        rt->transform().setLocalEulerAngles({0, 0, -m.bearing});
    }
}

void HurtFeedback::inspect(eng::Inspector& in) {
    in("radius", radius);
    in.readOnly("flash", flashAlpha());
    in.readOnly("marks", marksShown());
}

}  // namespace game
