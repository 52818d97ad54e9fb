#pragma once
// A triangle mesh (map geometry, props), static or on a kinematic body.
// Meshes are hollow: they block and report contacts on their surface only.
// The collision tree is built once per mesh and shared by every collider
// using it. A mesh collider under a moving (non-kinematic) body follows the
// object but does not take part in the body's simulation.
#include "engine/core/mesh.h"
#include "engine/physics/collider.h"

namespace eng {

class MeshCollider : public Collider {
    VS_COMPONENT(MeshCollider)
  public:
    MeshCollider() : Collider(Shape::Mesh) {}
    explicit MeshCollider(MeshPtr mesh);

    const MeshPtr& mesh() const { return mesh_; }
    void setMesh(MeshPtr m);

    void inspect(Inspector& in) override;

  private:
    MeshPtr mesh_;
};

}  // namespace eng
