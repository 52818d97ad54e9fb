#pragma once
// Base of everything the interface draws (Image, Text): a colour, whether the
// pointer can hit it, an optional custom material name, and the geometry it
// produces. A graphic is hit by a pointer inside its rectangle; the topmost hit
// decides where a press goes.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_mesh.h"

namespace eng {

class Canvas;
class RectTransform;

struct UiMeshContext {
    // Screen pixels per canvas unit (text is rasterised at this density).
    float pixelScale = 1.0f;
    // The graphic's rectangle when the caller knows it (else it is read from the RectTransform).
    const Rect* rect = nullptr;
};

class Graphic : public Component {
  public:
    Graphic() = default;
    Graphic(const Graphic&) = default;

    const Color& color() const { return color_; }
    void setColor(const Color& c);
    float alpha() const { return color_.a; }
    void setAlpha(float a) { setColor(color_.withAlpha(a)); }

    bool raycastTarget = true;
    // Name of a custom material for the renderer; empty draws with the plain interface material.
    std::string material;

    // A multiplier on top of color(), set by a selectable's colour tint.
    const Color& tint() const { return tint_; }
    void setTint(const Color& c) { tint_ = c; }

    RectTransform* rectTransform() const;
    // The rectangle from the context, or the RectTransform's.
    Rect rectFor(const UiMeshContext& ctx) const;
    // The nearest enabled canvas above (or on) this object.
    Canvas* canvas() const;

    // Geometry in local space. The default leaves the mesh empty.
    virtual void populateMesh(UiMesh& mesh, const UiMeshContext& ctx);
    // True when a point inside the rectangle (local space) counts as a hit.
    virtual bool raycastHit(Vector2 /*local*/) const { return true; }
    // Natural size for layout (sprite size, text extent); negative means none.
    virtual Vector2 preferredSize() { return {-1, -1}; }

    void onCreate() override;
    void inspect(Inspector& in) override;

  protected:
    Color color_ = Color::white();
    Color tint_ = Color::white();
};

}  // namespace eng
