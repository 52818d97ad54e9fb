/*
 * Collider whose shape comes from a mesh that may be null; swapping the mesh notifies the base
 * class.
 */
#include "engine/physics/mesh_collider.h"

namespace eng {

MeshCollider::MeshCollider(MeshPtr mesh) : Collider(Shape::Mesh), mesh_(std::move(mesh)) {}

void MeshCollider::setMesh(MeshPtr m) {
    // Pointers are compared, not contents, so passing the same mesh again skips shapeChanged.
    if (m == mesh_) return;
    mesh_ = std::move(m);
    shapeChanged();
}

void MeshCollider::inspect(Inspector& in) {
    Collider::inspect(in);
    in.readOnly("mesh", mesh_ ? mesh_->name : std::string());
    in.readOnly("triangles", mesh_ ? mesh_->triangleCount() : size_t{0});
}

}  // namespace eng
