#include "game/player/hit_marker.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

namespace {
constexpr eng::Color kColours[3] = {
    {1.0f, 1.0f, 1.0f, 1.0f},    // hit
    {1.0f, 0.78f, 0.22f, 1.0f},  // head
    {0.95f, 0.16f, 0.12f, 1.0f},  // kill
};
constexpr float kScales[3] = {1.0f, 1.25f, 1.5f};

int index(HitKind k) {
    return static_cast<int>(k);
}
}  // namespace

void HitMarker::onCreate() {
    instance = this;
    if (!marker)
        if (eng::SceneObject* m = gameObject()->findChild("marker")) marker = m->getComponent<eng::Image>();
    left_ = 0;
    apply();
}

void HitMarker::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void HitMarker::show(HitKind kind) {
    if (visible() && index(kind) < index(kind_)) return;  // a kill's mark outlasts the hits after it
    kind_ = kind;
    left_ = kShowSeconds[index(kind)];
    apply();
}

float HitMarker::strength() const {
    return std::clamp(left_ / kShowSeconds[index(kind_)], 0.0f, 1.0f);
}

void HitMarker::onFrame() {
    if (left_ <= 0) return;
    // Unscaled: the mark fades at the same pace in bullet time.
    left_ -= eng::Time::unscaledDeltaTime();
    apply();
}

void HitMarker::apply() {
    eng::Image* m = marker.get();
    if (!m) return;
    const bool on = left_ > 0;
    m->gameObject()->setActive(on);
    if (!on) return;
    const float s = strength();
    eng::Color c = kColours[index(kind_)];
    c.a = std::min(1.0f, 0.25f + s);  // full for most of the time, then fades
    m->setColor(c);
    // It opens out a little as it appears.
    const float size = baseSize * kScales[index(kind_)] * (1.0f + 0.2f * s);
    eng::RectTransform::of(m->gameObject())->setSizeDelta({size, size});
}

void HitMarker::inspect(eng::Inspector& in) {
    in("baseSize", baseSize);
    in.readOnly("visible", visible());
    in.readOnly("kind", index(kind_));
    in.readOnly("strength", strength());
}

}  // namespace game
