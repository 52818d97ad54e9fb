/*
 * Stores a capsule's radius, length and axis; the constructor and the inspector go through setters
 * that tell the base class only about real changes.
 */
#include "engine/physics/capsule_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace eng {

CapsuleCollider::CapsuleCollider(float radius, float height, int direction, const Vector3& center)
    : Collider(Shape::Capsule) {
    // The setters check the arguments, so a non-finite radius or height leaves the default 0.5 or
    // 2 in place.
    setRadius(radius);
    setHeight(height);
    setDirection(direction);
    setCenter(center);
}

void CapsuleCollider::setRadius(float r) {
    if (!std::isfinite(r)) {
        log::warning("capsule collider: ignoring a non-finite radius");
        return;
    }
    r = std::fabs(r);
    if (r == radius_) return;
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    if (!std::isfinite(h)) {
        log::warning("capsule collider: ignoring a non-finite height");
        return;
    }
    // Not checked against the radius, so the two can be set in either order.
    h = std::fabs(h);
    if (h == height_) return;
    height_ = h;
    shapeChanged();
}

// Unlike a bad radius or height, a bad axis is replaced, not ignored: 3 becomes 1 even when the
// axis was 0.
void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        log::warning("capsule collider: direction ", axis, " is not an axis (0, 1 or 2); using y");
        axis = 1;
    }
    if (axis == direction_) return;
    direction_ = axis;
    shapeChanged();
}

void CapsuleCollider::inspect(Inspector& in) {
    Collider::inspect(in);
    in.property(
        "radius", [&] { return radius_; }, [&](float v) { setRadius(v); });
    in.property(
        "height", [&] { return height_; }, [&](float v) { setHeight(v); });
    in.property(
        "direction", [&] { return direction_; }, [&](int v) { setDirection(v); });
}

}  // namespace eng
