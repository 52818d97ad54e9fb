#pragma once
// Queries on the navigation mesh currently in use (the one NavSystem holds).
// Without a mesh every query answers "nothing found".
//
//   eng::NavMeshPath path;
//   if (eng::NavMesh::calculatePath(from, to, path) && path.status == eng::NavPathStatus::Complete) ...
//   if (auto hit = eng::NavMesh::samplePosition(p, 2.0f)) use(hit.position);
#include "engine/core/math.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_types.h"

namespace eng {

class NavMesh {
  public:
    // The mesh in use, or null.
    static NavMeshDataPtr current();
    static bool available();

    static bool calculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path);
    static NavMeshHit samplePosition(const Vector3& point, float maxDistance);
    static NavMeshHit raycast(const Vector3& from, const Vector3& to);
    static NavMeshHit findRandomPoint(const Vector3& center, float radius);
    // A copy of the surface triangles (empty without a mesh).
    static NavMeshTriangulation calculateTriangulation();
};

}  // namespace eng
