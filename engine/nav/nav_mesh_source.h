#pragma once
// Marks a scene object's geometry as input of the navigation mesh: floors,
// ramps and stairs as walkable, walls and crates as not walkable (they only
// block). Only sources whose object is active (and the component enabled) at
// the time of a build are used.
#include "engine/core/component.h"
#include "engine/core/mesh.h"
#include "engine/nav/nav_types.h"

namespace eng {

class NavSystem;

class NavMeshSource : public Component {
    VS_COMPONENT(NavMeshSource)
  public:
    NavMeshSource();
    explicit NavMeshSource(MeshPtr mesh, NavArea area = NavArea::Walkable);
    NavMeshSource(const NavMeshSource& o);
    ~NavMeshSource() override;

    MeshPtr mesh;  // in the object's local space
    NavArea area = NavArea::Walkable;

    // The mesh's bounds placed in the world (zero-sized at the object without a mesh).
    Bounds worldBounds() const;

    void inspect(Inspector& in) override;

  private:
    friend class NavSystem;
    NavSystem* registry_ = nullptr;
    // Local bounds cached per mesh.
    mutable const Mesh* boundsOf_ = nullptr;
    mutable size_t boundsCount_ = 0;
    mutable Bounds localBounds_;
    mutable bool warned_ = false;
};

}  // namespace eng
