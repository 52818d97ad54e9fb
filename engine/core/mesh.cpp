/*
 * Measures triangle meshes, gives them flat normals and joins them. Indices refer to positions in
 * the vertex arrays, so append shifts the incoming ones past the vertices already there.
 * computeFlatNormals writes through the indices, and a vertex shared by triangles keeps the normal
 * of the last one.
 */
#include "engine/core/mesh.h"

namespace eng {

Bounds Mesh::bounds() const {
    if (positions.empty()) return {};
    Vector3 lo = positions[0], hi = positions[0];
    for (const Vector3& p : positions) {
        lo = Vector3::min(lo, p);
        hi = Vector3::max(hi, p);
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void Mesh::computeFlatNormals() {
    // Vertices that no valid triangle uses keep this up normal.
    normals.assign(positions.size(), Vector3::up());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Clockwise winding seen from the front in our left-handed space.
        Vector3 n = Vector3::cross(positions[b] - positions[a], positions[c] - positions[a]).normalized();
        normals[a] = normals[b] = normals[c] = n;
    }
}

void Mesh::append(const Mesh& o, const Matrix4& m) {
    uint32_t base = static_cast<uint32_t>(positions.size());
    // Colours are added only if the target has them or is still empty; an absent list already
    // means white.
    bool hadColors = !colors.empty() || positions.empty();
    for (size_t i = 0; i < o.positions.size(); ++i) {
        positions.push_back(m.multiplyPoint(o.positions[i]));
        normals.push_back(i < o.normals.size() ? m.multiplyVector(o.normals[i]).normalized() : Vector3::up());
        if (hadColors) colors.push_back(i < o.colors.size() ? o.colors[i] : Color::white());
        uvs.push_back(i < o.uvs.size() ? o.uvs[i] : Vector2{});
    }
    for (uint32_t idx : o.indices) indices.push_back(base + idx);
}

}  // namespace eng
