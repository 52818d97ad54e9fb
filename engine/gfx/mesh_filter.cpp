/*
 * Swaps the mesh of an object and tells GfxWorld when that makes the static batches stale.
 */
#include "engine/gfx/mesh_filter.h"

#include "engine/core/scene_object.h"
#include "engine/gfx/gfx_world.h"
#include "engine/gfx/mesh_renderer.h"

namespace eng {

void MeshFilter::setSharedMesh(MeshPtr m) {
    mesh_ = std::move(m);
    if (!gameObject()) return;
    // A disabled renderer needs no mark here, because GfxWorld raises the version itself when a
    // static renderer is added.
    if (MeshRenderer* r = gameObject()->getComponent<MeshRenderer>();
        r && r->isStatic() && r->isActiveAndEnabled())
        if (GfxWorld* w = GfxWorld::current()) w->markStaticDirty();
}

void MeshFilter::inspect(Inspector& in) {
    in.readOnly("mesh", mesh_ ? mesh_->name : std::string());
    in.readOnly("triangles", mesh_ ? mesh_->triangleCount() : size_t{0});
}

}  // namespace eng
