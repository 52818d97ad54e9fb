#pragma once
// The rectangle of an interface object, placed relative to its parent's
// rectangle by anchors and a pivot.
//
// anchorMin/anchorMax are fractions of the parent's rectangle; the pivot is the
// point of this rectangle (in fractions of its size) that anchoredPosition
// places, measured from the anchor reference point (the anchors' box
// interpolated by the pivot). The size is the anchors' box plus sizeDelta. With
// no parent rectangle the anchors collapse to the parent's origin.
//
// The object's Transform keeps the real placement: this component writes the
// local position that its anchors imply, and reads a local position that code
// (or a tween) set directly back as a new anchored position. When the parent's
// rectangle changes, the local position follows so that the anchored position
// stays. Rotation and scale are the Transform's own.
//
// On a screen-space canvas world units are screen pixels, so world corners are
// pixel positions with the origin at the bottom-left.
#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class SceneObject;

class RectTransform : public Component {
    VS_COMPONENT(RectTransform)

  public:
    enum class Edge { Left, Right, Top, Bottom };
    enum class Axis { Horizontal, Vertical };

    // The object's RectTransform, added when it has none (null object: null).
    static RectTransform* of(SceneObject* object);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    // Changing anchors or pivot keeps the anchored position and size delta.
    void setAnchorMin(Vector2 v);
    void setAnchorMax(Vector2 v);
    void setAnchors(Vector2 min, Vector2 max);
    void setPivot(Vector2 v);
    void setSizeDelta(Vector2 v);

    Vector2 anchoredPosition();
    void setAnchoredPosition(Vector2 p);
    // The same with the parent's rectangle already known (parentRect() and its
    // rect(); null: no parent rectangle), for many siblings placed together.
    void setAnchoredPositionIn(Vector2 p, const RectTransform* parent, const Rect* parentRect);
    Vector3 anchoredPosition3D();
    void setAnchoredPosition3D(const Vector3& p);

    // Edges of the rectangle relative to the anchors' corners.
    Vector2 offsetMin();
    Vector2 offsetMax();
    void setOffsetMin(Vector2 v);
    void setOffsetMax(Vector2 v);

    // The rectangle in local space: (x, y) is its bottom-left corner relative to the pivot.
    Rect rect() const;
    Vector2 size() const;
    // The rectangle for a known parent rectangle (null: none), without walking up.
    Rect rectIn(const Rect* parentRect) const;
    // Resizes along one axis keeping the anchors (sizeDelta follows).
    void setSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, `inset` from it, with that size (layout groups use it).
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Stretches over the whole parent rectangle.
    void stretchToParent();

    // Corners in world space (pixels on a screen-space canvas): bottom-left,
    // top-left, top-right, bottom-right.
    std::array<Vector3, 4> worldCorners() const;
    // The smallest upright box around those corners (x, y, width, height).
    Rect worldBounds() const;
    // The smallest upright box around a local rectangle put through a matrix.
    static Rect boundsUnder(const Matrix4& m, const Rect& local);
    // The local point (z = 0 plane) under a world point seen along +z; empty when
    // the rectangle is seen edge-on.
    std::optional<Vector2> worldToLocalPoint(const Vector3& world) const;
    bool containsWorldPoint(const Vector3& world) const;

    // Grows whenever any rectangle's anchors, pivot or size change.
    static uint64_t changeStamp() { return changeStamp_; }

    // The parent's RectTransform, or null.
    RectTransform* parentRect() const;
    // Re-applies the anchors: moves the local position when the parent's
    // rectangle moved its anchor point. Cheap; the layout pass calls it top-down.
    void refresh();
    // The same with the parent's rectangle already known (null: no parent
    // rectangle); returns this rectangle. The layout pass uses it.
    Rect refreshWithParent(const RectTransform* parent, const Rect* parentRect);

    RectTransform() = default;
    // A copy (an instantiated template) keeps the original's anchored position
    // under its new parent unless code moves it first.
    RectTransform(const RectTransform& o);

    void inspect(Inspector& in) override;

  private:
    static inline uint64_t changeStamp_ = 0;
    // Anchor reference point in the parent's local space.
    Vector2 anchorReference() const;
    Vector2 anchorReferenceIn(const Rect* parentRect) const;
    Vector2 sizeIn(const Rect* parentRect) const;
    void apply(Vector2 ref, const void* parent);
    bool isScreenCanvasRoot() const;
    void setLocalXY(Vector2 xy);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    // Anchor reference and parent seen by the last refresh.
    Vector2 lastReference_;
    const void* lastParent_ = nullptr;
    bool referenceValid_ = false;
    // A copy keeps the anchored position of its original until its first refresh.
    std::optional<Vector2> clonedAnchored_;
    Vector3 clonedLocal_;
};

}  // namespace eng
