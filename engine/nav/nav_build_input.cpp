/*
 * Appends world-space triangles to the soup a navigation build reads, and measures their extent.
 * Both add functions take the vertex count before they append, offset the new indices by it and
 * push one area per triangle, so triangles and areas stay in step. Neither lets a triangle with a
 * non-finite corner into the index list, which is what geometryBounds relies on.
 */
#include "engine/nav/nav_build_input.h"

#include <cmath>

namespace eng {
namespace {
bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

Bounds NavBuildInput::geometryBounds() const {
    // Only vertices used by triangles count (skipped ones may be non-finite).
    if (triangles.empty()) return {};
    auto at = [&](int i) { return Vector3{vertices[i * 3], vertices[i * 3 + 1], vertices[i * 3 + 2]}; };
    Vector3 lo = at(triangles[0]), hi = lo;
    for (int i : triangles) {
        Vector3 p = at(i);
        lo = Vector3::min(lo, p);
        hi = Vector3::max(hi, p);
    }
    // Centre and half size: a range of 0 to 4 gives centre 2, extent 2.
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

size_t NavBuildInput::addMesh(const Mesh& mesh, const Matrix4& toWorld, NavArea area) {
    const size_t n = mesh.positions.size();
    const int base = static_cast<int>(vertexCount());
    vertices.reserve(vertices.size() + n * 3);
    std::vector<char> usable(n, 0);
    for (size_t i = 0; i < n; ++i) {
        Vector3 p = toWorld.multiplyPoint(mesh.positions[i]);
        usable[i] = finite(p) ? 1 : 0;
        // Pushed even when unusable, because dropping a vertex would shift all later ones away
        // from base plus index.
        vertices.push_back(p.x);
        vertices.push_back(p.y);
        vertices.push_back(p.z);
    }
    size_t skipped = 0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (a >= n || b >= n || c >= n || !usable[a] || !usable[b] || !usable[c]) {
            ++skipped;
            continue;
        }
        triangles.push_back(base + static_cast<int>(a));
        triangles.push_back(base + static_cast<int>(b));
        triangles.push_back(base + static_cast<int>(c));
        areas.push_back(area);
    }
    // One or two leftover indices count as one skipped triangle: 7 indices make two triangles and
    // one skip.
    if (mesh.indices.size() % 3 != 0) ++skipped;
    return skipped;
}

bool NavBuildInput::addTriangle(const Vector3& a, const Vector3& b, const Vector3& c, NavArea area) {
    if (!finite(a) || !finite(b) || !finite(c)) return false;
    const int base = static_cast<int>(vertexCount());
    for (const Vector3* p : {&a, &b, &c}) {
        vertices.push_back(p->x);
        vertices.push_back(p->y);
        vertices.push_back(p->z);
    }
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
    areas.push_back(area);
    return true;
}

}  // namespace eng
