/*
 * Turns a view-projection matrix into six inward-facing planes, then rejects a box or point at the
 * first plane that puts it outside.
 */
#include "engine/gfx/frustum.h"

#include <cmath>

namespace eng {
namespace {
// Row r of a column-major matrix.
Vector4 row(const Matrix4& m, int r) {
    return {m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]};
}
// Dividing the offset as well as the normal by the normal's length makes signedDistance a real
// distance, which intersects needs when it compares it with box extents.
Plane makePlane(const Vector4& a, const Vector4& b, float sign) {
    Vector4 p{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
    float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (len < 1e-12f) return {};
    return {{p.x / len, p.y / len, p.z / len}, p.w / len};
}
}  // namespace

Frustum Frustum::fromMatrix(const Matrix4& vp) {
    // Gribb and Hartmann: clip-space inequalities -w <= x, y, z <= w.
    Vector4 r0 = row(vp, 0), r1 = row(vp, 1), r2 = row(vp, 2), r3 = row(vp, 3);
    Frustum f;
    f.planes[0] = makePlane(r3, r0, 1);
    f.planes[1] = makePlane(r3, r0, -1);
    f.planes[2] = makePlane(r3, r1, 1);
    f.planes[3] = makePlane(r3, r1, -1);
    f.planes[4] = makePlane(r3, r2, 1);
    f.planes[5] = makePlane(r3, r2, -1);
    return f;
}

bool Frustum::intersects(const Bounds& b) const {
    for (const Plane& p : planes) {
        // r is the box's reach along the normal. Extents (2, 1, 1) against normal (1, 0, 0) give
        // 2, so a centre at distance -1.5 passes and one at -2.5 is rejected.
        float r = b.extents.x * std::fabs(p.normal.x) + b.extents.y * std::fabs(p.normal.y) +
                  b.extents.z * std::fabs(p.normal.z);
        if (p.signedDistance(b.center) < -r) return false;
    }
    return true;
}

bool Frustum::contains(const Vector3& pt) const {
    for (const Plane& p : planes)
        if (p.signedDistance(pt) < 0) return false;
    return true;
}

Bounds transformBounds(const Bounds& local, const Matrix4& m) {
    Vector3 c = m.multiplyPoint(local.center);
    Vector3 e;
    // Each world extent is the sum of the absolute matrix column contributions.
    for (int i = 0; i < 3; ++i) {
        // A quarter turn about z makes extents (2, 1, 1) into (1, 2, 1). Without the absolute
        // values, terms of opposite sign would cancel and shrink the box.
        e[i] = std::fabs(m.m[0][i]) * local.extents.x + std::fabs(m.m[1][i]) * local.extents.y +
               std::fabs(m.m[2][i]) * local.extents.z;
    }
    return {c, e};
}

}  // namespace eng
