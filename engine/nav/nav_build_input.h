#pragma once
// The geometry of one navigation-mesh build: a world-space triangle soup with
// an area per triangle, copied from the scene on the main thread so that the
// build itself can run on any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/nav/nav_types.h"

namespace eng {

struct NavBuildInput {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle
    std::vector<NavArea> areas;   // one per triangle
    // The region to build; unset means "all of the geometry".
    std::optional<Bounds> box;

    size_t vertexCount() const { return vertices.size() / 3; }
    size_t triangleCount() const { return areas.size(); }
    bool empty() const { return areas.empty(); }
    // Bounds of the geometry (zero-sized at the origin when empty).
    Bounds geometryBounds() const;

    // Appends `mesh` placed by `toWorld`. Triangles with indices out of range or
    // non-finite corners are skipped; the count of skipped ones is returned.
    size_t addMesh(const Mesh& mesh, const Matrix4& toWorld, NavArea area);
    // Appends one triangle (false, and nothing added, when a corner is not finite).
    bool addTriangle(const Vector3& a, const Vector3& b, const Vector3& c, NavArea area);

    bool operator==(const NavBuildInput&) const = default;
};

}  // namespace eng
