/*
 * Builds the triangles for a rectangle showing a sprite or a plain colour. populateMesh() chooses
 * the texture and uv box, measures the rectangle and passes all three to the builder for the
 * current type. sliced() falls back to simple() when there is no usable border, and filled() hands
 * pies to radial(). Local y grows upwards while texture v grows downwards, so every builder pairs
 * the top edge with v0 and the bottom edge with v1.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprites.h"

namespace eng {
namespace {
constexpr float kTwoPi = 2.0f * mathf::kPi;

// Texture coordinate of a local point, mapping `r` onto the sprite's uv box.
Vector2 uvAt(const Rect& r, const SpriteUv& uv, Vector2 p) {
    // A zero-sized side would divide by zero, so it maps to the start of the range.
    float fx = r.width != 0 ? (p.x - r.x) / r.width : 0.0f;
    float fy = r.height != 0 ? (p.y - r.y) / r.height : 0.0f;
    return {uv.u0 + (uv.u1 - uv.u0) * fx, uv.v1 - (uv.v1 - uv.v0) * fy};
}
}  // namespace

void Image::setSprite(const std::string& path) {
    UiSprites::registerAll();  // the code-made sprites may be asked for before any canvas exists
    // Asking has() first means a missing path ends as null and is reported once below.
    SpritePtr s = Resources::has<Sprite>(path) ? Resources::load<Sprite>(path) : nullptr;
    if (!s) log::error("Image: no sprite at \"", path, "\"");
    sprite_ = std::move(s);
}

void Image::setFillAmount(float f) {
    // Infinity is ignored like not-a-number, not clamped to 1.
    if (std::isfinite(f)) fillAmount_ = mathf::clamp01(f);
}

void Image::setNativeSize() {
    if (!sprite_) return;
    RectTransform* rt = rectTransform();
    // This setter allows for stretched anchors, so the final width is the sprite's width whatever
    // the parent's size.
    rt->setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite_->rect.width);
    rt->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite_->rect.height);
}

Vector2 Image::preferredSize() {
    // Without a sprite both values are -1, which cannot be mistaken for a real size.
    if (!sprite_) return {-1, -1};
    return sprite_->size();
}

void Image::populateMesh(UiMesh& mesh, const UiMeshContext& ctx) {
    mesh.clear();
    // An invalid sprite is drawn like a missing one, with the white block.
    const Sprite* s = sprite_ && sprite_->valid() ? sprite_.get() : UiSprites::white().get();
    mesh.texture = s ? s->texture : -1;
    SpriteUv uv = s ? s->uv() : SpriteUv{};
    if (s == UiSprites::white().get()) {
        // The plain rectangle samples the middle of the white block only.
        float cu = (uv.u0 + uv.u1) * 0.5f, cv = (uv.v0 + uv.v1) * 0.5f;
        uv = {cu, cv, cu, cv};
    }
    Rect r = rectFor(ctx);
    // An empty rectangle leaves a cleared mesh; past this point simple() can divide by the height.
    if (r.width <= 0 || r.height <= 0) return;
    switch (type) {
        case Type::Simple:
            simple(mesh, r, uv);
            break;
        case Type::Sliced:
            sliced(mesh, r, uv);
            break;
        case Type::Filled:
            filled(mesh, r, uv);
            break;
    }
}

void Image::simple(UiMesh& mesh, const Rect& rect, const SpriteUv& uv) {
    Rect r = rect;
    // A square sprite in a 200x100 rectangle has aspect 1, and 2 > 1, so the width becomes 100 and
    // x moves in by 50. In a 100x200 rectangle the height is cut instead.
    if (preserveAspect && sprite_ && sprite_->rect.width > 0 && sprite_->rect.height > 0) {
        float aspect = sprite_->rect.width / sprite_->rect.height;
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    mesh.addQuad({r.x, r.y}, {r.x + r.width, r.y + r.height}, {uv.u0, uv.v0}, {uv.u1, uv.v1}, color_);
}

void Image::sliced(UiMesh& mesh, const Rect& r, const SpriteUv& uv) {
    if (!sprite_ || !sprite_->valid() || !sprite_->border.any()) {
        simple(mesh, r, uv);
        return;
    }
    const SpriteBorder& b = sprite_->border;
    float ppu = std::isfinite(pixelsPerUnitMultiplier) && pixelsPerUnitMultiplier > 0
                    ? pixelsPerUnitMultiplier
                    : 1.0f;
    float l = b.left * ppu, rt = b.right * ppu, bo = b.bottom * ppu, t = b.top * ppu;
    // Borders that do not fit shrink by one factor, keeping their proportion: 30 + 30 in a width
    // of 40 gives k = 2/3 and 20 on each side, with nothing left for the middle column.
    if (l + rt > r.width && l + rt > 0) {
        float k = r.width / (l + rt);
        l *= k;
        rt *= k;
    }
    if (bo + t > r.height && bo + t > 0) {
        float k = r.height / (bo + t);
        bo *= k;
        t *= k;
    }
    const Rect& sr = sprite_->rect;
    // Texture units per texel. The uv cuts below use the unscaled border, so the multiplier
    // changes the drawn size of a border and not which texels it shows.
    float du = (uv.u1 - uv.u0) / sr.width, dv = (uv.v1 - uv.v0) / sr.height;
    float xs[4] = {r.x, r.x + l, r.x + r.width - rt, r.x + r.width};
    float ys[4] = {r.y, r.y + bo, r.y + r.height - t, r.y + r.height};
    float us[4] = {uv.u0, uv.u0 + b.left * du, uv.u1 - b.right * du, uv.u1};
    // Texture rows run downwards: the bottom edge of the picture is v1.
    float vs[4] = {uv.v1, uv.v1 - b.bottom * dv, uv.v0 + b.top * dv, uv.v0};
    for (int iy = 0; iy < 3; ++iy) {
        for (int ix = 0; ix < 3; ++ix) {
            if (ix == 1 && iy == 1 && !fillCenter) continue;
            // Columns or rows without extent, such as a zero border or a squeezed-out middle, add
            // no quad.
            if (xs[ix + 1] - xs[ix] <= 0 || ys[iy + 1] - ys[iy] <= 0) continue;
            mesh.addQuad({xs[ix], ys[iy]}, {xs[ix + 1], ys[iy + 1]}, {us[ix], vs[iy + 1]},
                         {us[ix + 1], vs[iy]}, color_);
        }
    }
}

void Image::filled(UiMesh& mesh, const Rect& r, const SpriteUv& uv) {
    if (fillAmount_ <= 0) return;
    if (fillMethod == FillMethod::Radial360) {
        radial(mesh, r, uv);
        return;
    }
    float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.width * fillAmount_;
        // Any origin other than Right fills from the left; likewise below, any other than Top
        // fills from the bottom.
        if (fillOrigin == Right)
            x0 = x1 - w;
        else
            x1 = x0 + w;
    } else {
        float h = r.height * fillAmount_;
        if (fillOrigin == Top)
            y0 = y1 - h;
        else
            y1 = y0 + h;
    }
    // The uvs come from the full rectangle, so the fill uncovers the picture instead of squeezing
    // it. addQuad takes the uv of the top-left corner, then of the bottom-right one.
    Vector2 a = uvAt(r, uv, {x0, y1}), b = uvAt(r, uv, {x1, y0});
    mesh.addQuad({x0, y0}, {x1, y1}, a, b, color_);
}

// Builds a fan around the centre: the start point, the rectangle corners inside the sweep and the
// end point, joined in sweep order.
void Image::radial(UiMesh& mesh, const Rect& r, const SpriteUv& uv) {
    Vector2 c = r.center();
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // Start direction of each origin, as an angle (radians, counter-clockwise from +x).
    static const float kStart[4] = {-mathf::kPi / 2, 0.0f, mathf::kPi / 2, mathf::kPi};
    float start = kStart[std::clamp(fillOrigin, 0, 3)];
    float sweep = kTwoPi * fillAmount_;
    float dir = fillClockwise ? -1.0f : 1.0f;
    // The point on the rectangle's edge seen from the centre at angle a.
    auto edgePoint = [&](float a) {
        float dx = std::cos(a), dy = std::sin(a);
        // The larger ratio belongs to the side the ray meets first. With hw 100 and hh 50, angle 0
        // gives k = 1/100 and a point 100 to the right.
        float k = std::max(std::fabs(dx) / (hw > 0 ? hw : 1), std::fabs(dy) / (hh > 0 ? hh : 1));
        return Vector2{c.x + dx / k, c.y + dy / k};
    };
    std::vector<std::pair<float, Vector2>> points;  // (distance along the sweep, point)
    points.push_back({0.0f, edgePoint(start)});
    const Vector2 corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (const Vector2& p : corners) {
        float a = std::atan2(p.y - c.y, p.x - c.x);
        // fmod keeps the sign, so negative results get a full turn added. In a square, clockwise
        // from the bottom (-90 degrees), the lower-left corner at -135 gives 45 and the
        // lower-right at -45 gives -45, thus 315.
        float rel = std::fmod((a - start) * dir, kTwoPi);
        if (rel < 0) rel += kTwoPi;
        // Corners that coincide with either end are skipped, since the end points already cover
        // them and would form empty triangles.
        if (rel > 1e-5f && rel < sweep - 1e-5f) points.push_back({rel, p});
    }
    points.push_back({sweep, edgePoint(start + dir * sweep)});
    // The corners were collected in a fixed order, not in sweep order; unsorted, the triangles
    // would overlap.
    std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
    uint32_t centre = mesh.addVertex(c, uvAt(r, uv, c), color_);
    uint32_t prev = mesh.addVertex(points[0].second, uvAt(r, uv, points[0].second), color_);
    for (size_t i = 1; i < points.size(); ++i) {
        uint32_t cur = mesh.addVertex(points[i].second, uvAt(r, uv, points[i].second), color_);
        // Keep every triangle counter-clockwise.
        if (fillClockwise)
            mesh.addTriangle(centre, cur, prev);
        else
            mesh.addTriangle(centre, prev, cur);
        prev = cur;
    }
}

void Image::inspect(Inspector& in) {
    Graphic::inspect(in);
    in.property(
        "fillAmount", [this] { return fillAmount_; }, [this](float f) { setFillAmount(f); });
    in.property(
        "type", [this] { return static_cast<int>(type); },
        [this](int t) {
            // The range check keeps the cast within the three enumerators.
            if (t >= 0 && t <= 2) type = static_cast<Type>(t);
        });
    in("fillOrigin", fillOrigin);
    in("fillClockwise", fillClockwise);
    in("preserveAspect", preserveAspect);
    in.readOnly("sprite", sprite_ ? sprite_->name : std::string());
}

}  // namespace eng
