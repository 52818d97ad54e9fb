/*
 * Derives a rectangle from anchors, pivot and size delta, and keeps the transform's local position
 * in step with the parent's rectangle. The anchored position is not stored: it is the local
 * position minus the anchor reference, a point in the parent's space. apply() remembers the last
 * reference and moves the object when that point moves. Position getters and setters go through it
 * first, either by refresh(), which looks up the parent, or with a parent rectangle supplied by
 * the caller.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/gfx/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_kind.h"

namespace eng {

namespace {
bool nearlyEqual(Vector2 a, Vector2 b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f;
}
bool nearlyEqual(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
// Each component falls back separately, so a bad x does not discard a good y.
Vector2 finiteOr(Vector2 v, Vector2 fallback) {
    return {finiteOr(v.x, fallback.x), finiteOr(v.y, fallback.y)};
}
}  // namespace

RectTransform::RectTransform(const RectTransform& o)
    : Component(o),
      anchorMin_(o.anchorMin_),
      anchorMax_(o.anchorMax_),
      pivot_(o.pivot_),
      sizeDelta_(o.sizeDelta_) {
    if (o.gameObject()) {
        Vector3 lp = o.transform().localPosition();
        // The source's local position was last matched to its remembered reference, so that one is
        // preferred; a freshly computed one may already have moved.
        Vector2 ref = o.referenceValid_ ? o.lastReference_ : o.anchorReference();
        clonedAnchored_ = lp.xy() - ref;
        clonedLocal_ = lp;
    }
}

RectTransform* RectTransform::of(SceneObject* object) {
    if (!object) return nullptr;
    if (auto* rt = findUiComponent<RectTransform>(object, UiKind::RectTransform)) return rt;
    // Adds the component when it is missing, so a lookup can change the object.
    return object->addComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    SceneObject* o = gameObject();
    if (!o || !o->parent()) return nullptr;
    // Only the direct parent counts; a parent without this component is treated as no parent
    // rectangle.
    return findUiComponent<RectTransform>(o->parent(), UiKind::RectTransform);
}

bool RectTransform::isScreenCanvasRoot() const {
    SceneObject* o = gameObject();
    if (!o) return false;
    auto* canvas = findUiComponent<Canvas>(o, UiKind::Canvas);
    return canvas && canvas->enabled() && canvas->isScreenSpace() && canvas->isRootCanvas();
}

Vector2 RectTransform::sizeIn(const Rect* pr) const {
    // A screen-space root canvas is always the size of the screen in its units.
    if (isScreenCanvasRoot())
        return Screen::size() / findUiComponent<Canvas>(gameObject(), UiKind::Canvas)->scaleFactor();
    Vector2 s = sizeDelta_;
    // The size delta is added to the span between the anchors: a parent 800 wide with anchors 0.25
    // and 0.75 and a delta of 20 gives 420.
    if (pr) {
        s.x += pr->width * (anchorMax_.x - anchorMin_.x);
        s.y += pr->height * (anchorMax_.y - anchorMin_.y);
    }
    return s;
}

Vector2 RectTransform::size() const {
    RectTransform* p = parentRect();
    if (!p) return sizeIn(nullptr);
    // The parent's rect() asks its own parent in turn, so the cost grows with depth. The variants
    // taking a rectangle avoid that climb.
    Rect pr = p->rect();
    return sizeIn(&pr);
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    // The local origin is the pivot: size 100x50 with a centred pivot starts at (-50, -25).
    return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::anchorReferenceIn(const Rect* pr) const {
    if (!pr) return {};
    // The pivot also picks the point between the two anchors. For a parent from x = -400, 800
    // wide, anchors 0.25 to 0.75 and pivot 0 give a.x = 0.25 and a reference of -200.
    Vector2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
              anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return {pr->x + pr->width * a.x, pr->y + pr->height * a.y};
}

Vector2 RectTransform::anchorReference() const {
    RectTransform* p = parentRect();
    if (!p) return {};
    Rect pr = p->rect();
    return anchorReferenceIn(&pr);
}

void RectTransform::refresh() {
    if (!gameObject()) return;
    RectTransform* p = parentRect();
    apply(anchorReference(), p);
}

Rect RectTransform::rectIn(const Rect* parentRect) const {
    Vector2 s = sizeIn(parentRect);
    return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect RectTransform::refreshWithParent(const RectTransform* parent, const Rect* parentRect) {
    if (gameObject()) apply(anchorReferenceIn(parentRect), parent);
    // Returns the rectangle so that a caller going down the tree can pass it to the children.
    return rectIn(parentRect);
}

// Reconciles the local position with a new reference. The parent pointer is only compared for
// identity, never dereferenced.
void RectTransform::apply(Vector2 ref, const void* parent) {
    Vector3 lp = transform().localPosition();
    if (clonedAnchored_) {
        // A copy regains its anchored position under its own parent, but only if nobody has moved
        // it since it was copied. The saved value is used once.
        if (nearlyEqual(lp, clonedLocal_)) setLocalXY(ref + *clonedAnchored_);
        clonedAnchored_.reset();
    } else if (referenceValid_ && parent == lastParent_ && !nearlyEqual(ref, lastReference_)) {
        // Same parent, moved reference: the object follows. If the reference goes from x 0 to 50,
        // local x goes from 10 to 60 and the anchored x stays 10.
        setLocalXY(lp.xy() + (ref - lastReference_));
    }
    // A new parent (or the first look) keeps the local position as it is.
    lastReference_ = ref;
    lastParent_ = parent;
    referenceValid_ = true;
}

void RectTransform::setLocalXY(Vector2 xy) {
    Vector3 lp = transform().localPosition();
    if (lp.x == xy.x && lp.y == xy.y) return;
    transform().setLocalPosition({xy.x, xy.y, lp.z});
}

Vector2 RectTransform::anchoredPosition() {
    if (!gameObject()) return {};
    // May move the object first, which is why this getter is not const.
    refresh();
    return transform().localPosition().xy() - lastReference_;
}

void RectTransform::setAnchoredPosition(Vector2 p) {
    if (!gameObject()) return;
    refresh();
    // Non-finite components become 0 here, while the anchor, pivot and size setters keep the old
    // value.
    setLocalXY(lastReference_ + finiteOr(p, {}));
}

void RectTransform::setAnchoredPositionIn(Vector2 p, const RectTransform* parent, const Rect* parentRect) {
    if (!gameObject()) return;
    // Without a parent the rectangle is ignored and the reference is the origin.
    apply(anchorReferenceIn(parent ? parentRect : nullptr), parent);
    setLocalXY(lastReference_ + finiteOr(p, {}));
}

Vector3 RectTransform::anchoredPosition3D() {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, gameObject() ? transform().localPosition().z : 0.0f};
}

void RectTransform::setAnchoredPosition3D(const Vector3& p) {
    if (!gameObject()) return;
    setAnchoredPosition(p.xy());
    // Read again after the call above, which may have changed x and y.
    Vector3 lp = transform().localPosition();
    float z = finiteOr(p.z, 0.0f);
    if (lp.z != z) transform().setLocalPosition({lp.x, lp.y, z});
}

void RectTransform::setAnchorMin(Vector2 v) {
    setAnchors(v, anchorMax_);
}
void RectTransform::setAnchorMax(Vector2 v) {
    setAnchors(anchorMin_, v);
}

void RectTransform::setAnchors(Vector2 min, Vector2 max) {
    // Counts calls, not real changes: it rises even when the values are rejected or equal.
    ++changeStamp_;
    min = finiteOr(min, anchorMin_);
    max = finiteOr(max, anchorMax_);
    if (min == anchorMin_ && max == anchorMax_) return;
    // Must be read before the anchors change, because it is measured from the old reference.
    Vector2 ap = anchoredPosition();
    anchorMin_ = min;
    anchorMax_ = max;
    // Makes apply() adopt the new reference without shifting by the difference; the next line then
    // sets the position.
    referenceValid_ = false;
    setAnchoredPosition(ap);
}

void RectTransform::setPivot(Vector2 v) {
    ++changeStamp_;
    v = finiteOr(v, pivot_);
    if (v == pivot_) return;
    // Keeping the anchored position means the rectangle moves around its pivot: with equal
    // anchors, width 100 and pivot x from 0 to 1, it shifts 100 to the left.
    Vector2 ap = anchoredPosition();
    pivot_ = v;
    referenceValid_ = false;
    setAnchoredPosition(ap);
}

void RectTransform::setSizeDelta(Vector2 v) {
    ++changeStamp_;
    sizeDelta_ = finiteOr(v, sizeDelta_);
}

Vector2 RectTransform::offsetMin() {
    Vector2 ap = anchoredPosition();
    // The lower-left corner measured from the lower-left anchor; the anchor span cancels out,
    // leaving only the size delta.
    return {ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() {
    Vector2 ap = anchoredPosition();
    return {ap.x + sizeDelta_.x * (1 - pivot_.x), ap.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::setOffsetMin(Vector2 v) {
    ++changeStamp_;
    // Moves one corner and holds the opposite one. With pivot 0.5, delta 100 and position 0,
    // changing the offset from -50 to -30 gives off = 20, delta 80 and position 10, so the maximum
    // stays at 50.
    Vector2 off = finiteOr(v, offsetMin()) - offsetMin();
    sizeDelta_ = sizeDelta_ - off;
    setAnchoredPosition(anchoredPosition() + Vector2{off.x * (1 - pivot_.x), off.y * (1 - pivot_.y)});
}

void RectTransform::setOffsetMax(Vector2 v) {
    ++changeStamp_;
    Vector2 off = finiteOr(v, offsetMax()) - offsetMax();
    sizeDelta_ = sizeDelta_ + off;
    // The pivot's share of the growth moves the position, which leaves offsetMin() unchanged.
    setAnchoredPosition(anchoredPosition() + Vector2{off.x * pivot_.x, off.y * pivot_.y});
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float s) {
    ++changeStamp_;
    if (!std::isfinite(s)) return;
    RectTransform* p = parentRect();
    Vector2 ps = p ? p->size() : Vector2{};
    if (axis == Axis::Horizontal)
        sizeDelta_.x = s - ps.x * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = s - ps.y * (anchorMax_.y - anchorMin_.y);
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float s) {
    ++changeStamp_;
    if (!std::isfinite(inset) || !std::isfinite(s)) return;
    // Read before the anchors change, so the axis not being set keeps its anchored position.
    Vector2 ap = anchoredPosition();
    bool horizontal = edge == Edge::Left || edge == Edge::Right;
    bool far = edge == Edge::Right || edge == Edge::Top;
    float anchor = far ? 1.0f : 0.0f;
    if (horizontal) {
        anchorMin_.x = anchorMax_.x = anchor;
        sizeDelta_.x = s;
        // The inset points inwards, hence the minus at the far edge: Right, inset 10, size 100 and
        // pivot 0.5 give -60, which puts the right edge at -10.
        ap.x = far ? -inset - s * (1 - pivot_.x) : inset + s * pivot_.x;
    } else {
        anchorMin_.y = anchorMax_.y = anchor;
        sizeDelta_.y = s;
        ap.y = far ? -inset - s * (1 - pivot_.y) : inset + s * pivot_.y;
    }
    referenceValid_ = false;
    setAnchoredPosition(ap);
}

void RectTransform::stretchToParent() {
    ++changeStamp_;
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    referenceValid_ = false;
    setAnchoredPosition({0, 0});
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    Rect r = rect();
    // Order: lower-left, upper-left, upper-right, lower-right.
    std::array<Vector3, 4> c{Vector3{r.x, r.y, 0}, Vector3{r.x, r.y + r.height, 0},
                             Vector3{r.x + r.width, r.y + r.height, 0}, Vector3{r.x + r.width, r.y, 0}};
    if (!gameObject()) return c;
    const Matrix4& m = transform().localToWorldMatrix();
    for (Vector3& v : c) v = m.multiplyPoint(v);
    return c;
}

Rect RectTransform::worldBounds() const {
    if (!gameObject()) return rect();
    return boundsUnder(transform().localToWorldMatrix(), rect());
}

Rect RectTransform::boundsUnder(const Matrix4& m, const Rect& r) {
    const Vector3 c[4] = {m.multiplyPoint({r.x, r.y, 0}), m.multiplyPoint({r.x, r.y + r.height, 0}),
                          m.multiplyPoint({r.x + r.width, r.y + r.height, 0}),
                          m.multiplyPoint({r.x + r.width, r.y, 0})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // All four corners are needed, since rotation can make any of them the extreme: a 100x50
    // rectangle turned by 90 degrees has bounds of 50x100.
    for (const Vector3& v : c) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Follows the world z direction through the point until it meets the rectangle's plane, local z =
// 0, so the point need not lie on it.
std::optional<Vector2> RectTransform::worldToLocalPoint(const Vector3& world) const {
    if (!gameObject()) return world.xy();
    Matrix4 inv = transform().localToWorldMatrix().inverse();
    Vector3 origin = inv.multiplyPoint(world);
    Vector3 dir = inv.multiplyVector(Vector3{0, 0, 1});
    // Seen edge-on, the line runs parallel to the plane, so there is an answer only if the point
    // already lies on it.
    if (std::fabs(dir.z) < 1e-6f) {
        if (std::fabs(origin.z) > 1e-4f) return std::nullopt;
        return origin.xy();
    }
    // With origin.z = 5 and dir.z = 1, t is -5 and the point lands at z = 0.
    float t = -origin.z / dir.z;
    Vector3 p = origin + dir * t;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p.xy();
}

bool RectTransform::containsWorldPoint(const Vector3& world) const {
    std::optional<Vector2> p = worldToLocalPoint(world);
    // A point that cannot be projected counts as outside.
    return p && rect().contains(*p);
}

void RectTransform::inspect(Inspector& in) {
    // Rises on every inspection, even one that only reads.
    ++changeStamp_;
    // Edits go through the setters, so their finite checks and position handling apply here too.
    in.property(
        "anchoredPosition", [this] { return anchoredPosition(); },
        [this](Vector2 v) { setAnchoredPosition(v); });
    in.property(
        "sizeDelta", [this] { return sizeDelta_; }, [this](Vector2 v) { setSizeDelta(v); });
    in.property(
        "anchorMin", [this] { return anchorMin_; }, [this](Vector2 v) { setAnchorMin(v); });
    in.property(
        "anchorMax", [this] { return anchorMax_; }, [this](Vector2 v) { setAnchorMax(v); });
    in.property(
        "pivot", [this] { return pivot_; }, [this](Vector2 v) { setPivot(v); });
    in.readOnly("rect", std::vector<float>{rect().x, rect().y, rect().width, rect().height});
}

}  // namespace eng
