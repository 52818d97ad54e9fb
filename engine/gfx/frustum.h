#pragma once
// The six planes of a camera's view volume, taken from a view-projection
// matrix, for culling bounding boxes.
#include "engine/core/math.h"

namespace eng {

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;  // dot(normal, p) + distance >= 0 on the inner side
    float signedDistance(const Vector3& p) const { return Vector3::dot(normal, p) + distance; }
};

struct Frustum {
    Plane planes[6];  // left, right, bottom, top, near, far

    static Frustum fromMatrix(const Matrix4& viewProjection);
    // False only when the box is certainly outside.
    bool intersects(const Bounds& b) const;
    bool contains(const Vector3& p) const;
};

// The world box around a local box under a transform matrix.
Bounds transformBounds(const Bounds& local, const Matrix4& m);

}  // namespace eng
