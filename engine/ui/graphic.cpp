/*
 * Gives drawn elements their common behaviour: checked colour changes, rectangle and canvas
 * lookup, and an empty mesh for subclasses to replace.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace eng {

void Graphic::setColor(const Color& c) {
    // Channels are judged separately: a red that is not a number keeps the old red while the
    // others change. Finite values above 1 are not clamped.
    auto f = [](float v, float old) { return std::isfinite(v) ? v : old; };
    color_ = Color{f(c.r, color_.r), f(c.g, color_.g), f(c.b, color_.b), f(c.a, color_.a)};
}

RectTransform* Graphic::rectTransform() const {
    return RectTransform::of(gameObject());
}

Rect Graphic::rectFor(const UiMeshContext& ctx) const {
    return ctx.rect ? *ctx.rect : rectTransform()->rect();
}

Canvas* Graphic::canvas() const {
    // Stops at the first enabled canvas, which may be a nested one, unlike Canvas::rootCanvas,
    // which carries on to the outermost.
    for (SceneObject* o = gameObject(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>(); c && c->enabled()) return c;
    return nullptr;
}

void Graphic::populateMesh(UiMesh& mesh, const UiMeshContext&) {
    mesh.clear();
}

void Graphic::onCreate() {
    RectTransform::of(gameObject());
}

void Graphic::inspect(Inspector& in) {
    in.property(
        "color", [this] { return color_; }, [this](Color c) { setColor(c); });
    in.property(
        "alpha", [this] { return color_.a; }, [this](float a) { setAlpha(a); });
    in("raycastTarget", raycastTarget);
    in("material", material);
}

}  // namespace eng
