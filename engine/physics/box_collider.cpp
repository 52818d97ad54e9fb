/*
 * Keeps a box collider's edge lengths finite and non-negative by sending both the constructor and
 * the inspector through one setter.
 */
#include "engine/physics/box_collider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace eng {

BoxCollider::BoxCollider(const Vector3& size, const Vector3& center) : Collider(Shape::Box) {
    setSize(size);
    setCenter(center);
}

void BoxCollider::setSize(const Vector3& s) {
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) {
        log::warning("box collider", gameObject() ? " on " + gameObject()->name() : std::string(),
                     ": ignoring a non-finite size");
        return;
    }
    Vector3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    // A size of (-1, 2, 3) is stored as (1, 2, 3); giving it again stops here, without a new shape
    // stamp.
    if (a == size_) return;
    size_ = a;
    shapeChanged();
}

void BoxCollider::inspect(Inspector& in) {
    Collider::inspect(in);
    in.property(
        "size", [&] { return size_; }, [&](Vector3 v) { setSize(v); });
}

}  // namespace eng
