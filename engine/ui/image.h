#pragma once
// A sprite drawn over the object's rectangle.
//   Simple  the whole sprite stretched over the rectangle (preserveAspect keeps
//           its proportions, centred).
//   Sliced  9-slice: the sprite's border stays its size (times
//           pixelsPerUnitMultiplier, shrunk when the rectangle is too small),
//           the middle stretches.
//   Filled  a part of the sprite by fillAmount (0..1): Horizontal from the left
//           (fillOrigin 0) or right (1); Vertical from the bottom (0) or top (1);
//           Radial360 a pie around the centre starting at the bottom (0), right
//           (1), top (2) or left (3), clockwise unless fillClockwise is false.
// Without a sprite the image is a plain rectangle in its colour.
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace eng {

class Image : public Graphic {
    VS_COMPONENT(Image)

  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum OriginVertical { Bottom = 0, Top = 1 };
    enum Origin360 { Radial360Bottom = 0, Radial360Right = 1, Radial360Top = 2, Radial360Left = 3 };

    const SpritePtr& sprite() const { return sprite_; }
    void setSprite(SpritePtr s) { sprite_ = std::move(s); }
    // Loads a sprite by resource path ("UI/Sprites/star"); a missing path logs an
    // error and leaves the image without a sprite.
    void setSprite(const std::string& resourcePath);

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1.0f;

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; not a number keeps the old value.
    void setFillAmount(float f);

    // Sizes the rectangle to the sprite's size in texels.
    void setNativeSize();

    void populateMesh(UiMesh& mesh, const UiMeshContext& ctx) override;
    Vector2 preferredSize() override;
    void inspect(Inspector& in) override;

  private:
    void simple(UiMesh& mesh, const Rect& r, const SpriteUv& uv);
    void sliced(UiMesh& mesh, const Rect& r, const SpriteUv& uv);
    void filled(UiMesh& mesh, const Rect& r, const SpriteUv& uv);
    void radial(UiMesh& mesh, const Rect& r, const SpriteUv& uv);

    SpritePtr sprite_;
    float fillAmount_ = 1.0f;
};

}  // namespace eng
