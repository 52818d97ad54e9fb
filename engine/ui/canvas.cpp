/*
 * Finds the outermost enabled canvas above an object and makes render mode and scale factor follow
 * it. The root and the scaler are kept until the structure stamp moves, which saves walking the
 * parents on repeated queries. refreshScreenPlacement builds on both to fit a screen-space root to
 * the screen; nothing here watches the screen size, so it has to be called again after a change.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/gfx/screen.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_kind.h"

namespace eng {

RenderMode Canvas::renderMode() const {
    Canvas* root = rootCanvas();
    // A nested canvas reports its root's mode; its own renderMode_ counts only while it is the
    // root.
    return root && root != this ? root->renderMode_ : renderMode_;
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

Canvas* Canvas::rootCanvas() const {
    const uint64_t stamp = SceneObject::structureStamp();
    // A matching stamp is not enough: if the kept reference has gone empty, the walk below runs
    // again.
    if (stamp == keptStamp_)
        if (Canvas* r = keptRoot_.get()) return r;
    Canvas* root = const_cast<Canvas*>(this);
    SceneObject* o = gameObject();
    // The walk goes on after a match, so the last hit, the outermost, wins. Disabled canvases are
    // skipped.
    for (SceneObject* p = o ? o->parent() : nullptr; p; p = p->parent())
        if (auto* c = findUiComponent<Canvas>(p, UiKind::Canvas); c && c->enabled()) root = c;
    CanvasScaler* scaler = o ? o->getComponent<CanvasScaler>() : nullptr;
    keptRoot_ = Ref<Canvas>(root);
    keptScaler_ = Ref<CanvasScaler>(scaler);
    keptHasScaler_ = scaler != nullptr;
    keptStamp_ = stamp;
    return root;
}

CanvasScaler* Canvas::scaler() const {
    if (keptStamp_ == SceneObject::structureStamp()) {
        // Tells "there was no scaler" from "the kept scaler is gone", which both read as null from
        // the reference.
        if (!keptHasScaler_) return nullptr;
        if (CanvasScaler* s = keptScaler_.get()) return s;
    }
    return gameObject() ? gameObject()->getComponent<CanvasScaler>() : nullptr;
}

RectTransform* Canvas::rectTransform() const {
    return RectTransform::of(gameObject());
}

float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    // Recurses once at most, as no enabled canvas lies above the root.
    if (root != this) return root->scaleFactor();
    if (renderMode_ != RenderMode::WorldSpace) {
        if (CanvasScaler* s = scaler(); s && s->enabled())
            return s->scaleFactorFor(Screen::size());
    }
    return std::isfinite(scaleFactorOverride) && scaleFactorOverride > 0 ? scaleFactorOverride : 1.0f;
}

void Canvas::refreshScreenPlacement() {
    SceneObject* o = gameObject();
    if (!o || !isRootCanvas() || renderMode_ == RenderMode::WorldSpace) return;
    float s = scaleFactor();
    Vector2 screen = Screen::size();
    Transform& t = o->transform();
    Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0.0f};
    if (t.position() != centre) t.setPosition(centre);
    if (t.rotation() != Quaternion::identity()) t.setRotation(Quaternion::identity());
    Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : Vector3::one();
    // Cancels the parent's scale so the world scale comes out as s: with s 1.5 and a parent scale
    // of 2, local is 0.75. A parent scale near zero is not divided by.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
    Vector3 local{div(s, parentScale.x), div(s, parentScale.y), div(s, parentScale.z)};
    if (t.localScale() != local) t.setLocalScale(local);
    RectTransform* rt = rectTransform();
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->setPivot({0.5f, 0.5f});
    // A 1920 x 1080 screen at factor 1.5 gives a 1280 x 720 rectangle.
    rt->setSizeDelta(screen / s);
}

void Canvas::onCreate() {
    RectTransform::of(gameObject());
}

void Canvas::onEnable() {
    Engine::get().system<UiEventSystem>().registerCanvas(this);
    refreshScreenPlacement();
}

void Canvas::onDisable() {
    if (Engine* e = Engine::current())
        if (auto* ui = e->findSystem<UiEventSystem>()) ui->unregisterCanvas(this);
}

void Canvas::onCloned(const CloneMap& map) {
    map.remap(worldCamera);
}

void Canvas::inspect(Inspector& in) {
    in.property(
        "renderMode", [this] { return static_cast<int>(renderMode_); },
        [this](int m) {
            // Integers outside the three modes are ignored and the old mode stays.
            if (m >= 0 && m <= 2) renderMode_ = static_cast<RenderMode>(m);
        });
    in("sortingOrder", sortingOrder_);
    in("overrideSorting", overrideSorting_);
    in("planeDistance", planeDistance);
    in.readOnly("scaleFactor", scaleFactor());
}

}  // namespace eng
