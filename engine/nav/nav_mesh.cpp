/*
 * Forwards static queries to the mesh NavSystem holds. Each call fetches the shared pointer anew
 * into a local, so the mesh outlives the query even if the system drops it meanwhile, and a
 * replaced mesh is picked up by the next call.
 */
#include "engine/nav/nav_mesh.h"

#include "engine/nav/nav_system.h"

namespace eng {

NavMeshDataPtr NavMesh::current() {
    NavSystem* s = NavSystem::find();
    return s ? s->mesh() : nullptr;
}

bool NavMesh::available() {
    NavMeshDataPtr m = current();
    return m && !m->empty();
}

bool NavMesh::calculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) {
    NavMeshDataPtr m = current();
    // Cleared so the caller cannot go on reading corners from an earlier search.
    if (!m) {
        path.clear();
        return false;
    }
    return m->calculatePath(from, to, path);
}

NavMeshHit NavMesh::samplePosition(const Vector3& point, float maxDistance) {
    NavMeshDataPtr m = current();
    return m ? m->samplePosition(point, maxDistance) : NavMeshHit{};
}

NavMeshHit NavMesh::raycast(const Vector3& from, const Vector3& to) {
    NavMeshDataPtr m = current();
    return m ? m->raycast(from, to) : NavMeshHit{};
}

NavMeshHit NavMesh::findRandomPoint(const Vector3& center, float radius) {
    NavMeshDataPtr m = current();
    return m ? m->findRandomPoint(center, radius) : NavMeshHit{};
}

NavMeshTriangulation NavMesh::calculateTriangulation() {
    NavMeshDataPtr m = current();
    return m ? m->triangulation() : NavMeshTriangulation{};
}

}  // namespace eng
