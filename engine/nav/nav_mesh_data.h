#pragma once
// One built navigation mesh and the queries on it. A mesh never changes once
// built; a rebuild makes a new one that replaces it (NavSystem::install).
// Queries use one shared search state: call them from the main thread only.
#include <memory>

#include "engine/core/math.h"
#include "engine/nav/nav_types.h"

namespace eng {

class NavMeshData {
  public:
    struct Impl;  // the navigation library's objects (nav_internal.h)

    explicit NavMeshData(std::unique_ptr<Impl> impl);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // True when the mesh has no walkable polygon.
    bool empty() const;
    const NavBuildSettings& settings() const;
    // The region the mesh was built for.
    Bounds bounds() const;
    int tileCount() const;
    int polygonCount() const;

    // Path between the points nearest to `from` and `to` on the mesh (within the
    // search extents). Complete when it reaches the polygon of `to`, Partial when
    // it ends as close as it could get, Invalid (no corners) when either end is
    // off the mesh. Returns false only for Invalid.
    bool calculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const;
    // The nearest point on the mesh no farther than maxDistance from `point`.
    NavMeshHit samplePosition(const Vector3& point, float maxDistance) const;
    // Walks the surface from `from` towards `to` (seen from above). hit is true when a
    // mesh border stops it first; position is then where, normal the border's.
    // A start off the mesh is a hit at the start.
    NavMeshHit raycast(const Vector3& from, const Vector3& to) const;
    // A uniformly drawn point of the mesh connected to the point nearest `center`,
    // no farther than `radius` from it (horizontally). Uses eng::Random.
    NavMeshHit findRandomPoint(const Vector3& center, float radius) const;
    // The surface as triangles (computed once, then cached).
    const NavMeshTriangulation& triangulation() const;

    Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

using NavMeshDataPtr = std::shared_ptr<NavMeshData>;

}  // namespace eng
