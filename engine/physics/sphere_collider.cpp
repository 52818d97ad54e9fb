/*
 * Keeps a sphere's radius valid and reports real changes to the collider base through
 * shapeChanged().
 */
#include "engine/physics/sphere_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace eng {

SphereCollider::SphereCollider(float radius, const Vector3& center) : Collider(Shape::Sphere) {
    setRadius(radius);
    setCenter(center);
}

// Negative input is mirrored, so -2 becomes 2; an unchanged radius returns early and spares a
// shapeChanged() call.
void SphereCollider::setRadius(float r) {
    if (!std::isfinite(r)) {
        log::warning("sphere collider: ignoring a non-finite radius");
        return;
    }
    r = std::fabs(r);
    if (r == radius_) return;
    radius_ = r;
    shapeChanged();
}

void SphereCollider::inspect(Inspector& in) {
    Collider::inspect(in);
    in.property(
        "radius", [&] { return radius_; }, [&](float v) { setRadius(v); });
}

}  // namespace eng
