/*
 * Holds the shared pointer to an object's mesh, which MeshRenderer looks up when it needs geometry
 * or bounds.
 */
#pragma once
// The mesh a MeshRenderer on the same object draws.
#include "engine/core/component.h"
#include "engine/core/mesh.h"

namespace eng {

class MeshFilter : public Component {
    VS_COMPONENT(MeshFilter)
  public:
    MeshFilter() = default;
    explicit MeshFilter(MeshPtr m) : mesh_(std::move(m)) {}
    MeshFilter(const MeshFilter&) = default;

    const MeshPtr& sharedMesh() const { return mesh_; }
    // Returns the same pointer as sharedMesh(); no private copy is made, so edits through it reach
    // other holders of the mesh.
    const MeshPtr& mesh() const { return mesh_; }
    void setSharedMesh(MeshPtr m);
    void setMesh(MeshPtr m) { setSharedMesh(std::move(m)); }

    void inspect(Inspector& in) override;

  private:
    MeshPtr mesh_;
};

}  // namespace eng
