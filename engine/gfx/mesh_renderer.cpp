/*
 * Ties a material to the mesh found on the same object and keeps GfxWorld informed. Changes to the
 * material or the static flag of an enabled renderer raise the static version where batches depend
 * on them. The mesh is looked up on each call, so bounds() follows a mesh swap.
 */
#include "engine/gfx/mesh_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/frustum.h"
#include "engine/gfx/gfx_world.h"
#include "engine/gfx/mesh_filter.h"

namespace eng {

// ownsInstance_, gfxSlot_ and lastDrawnFrame keep their defaults: the copy is in no list yet, and
// its first material() call clones the material.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Component(o),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows),
      lightmapIndex(o.lightmapIndex),
      lightmapScaleOffset(o.lightmapScaleOffset),
      material_(o.material_),
      static_(o.static_) {}

void MeshRenderer::setSharedMaterial(MaterialPtr m) {
    material_ = std::move(m);
    ownsInstance_ = false;
    if (static_ && isActiveAndEnabled())
        if (GfxWorld* w = GfxWorld::current()) w->markStaticDirty();
}

Material& MeshRenderer::material() {
    if (!ownsInstance_) {
        MaterialPtr copy = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
        setSharedMaterial(std::move(copy));
        // This must follow setSharedMaterial, which clears the flag; set earlier, it would be lost
        // and each call would clone again.
        ownsInstance_ = true;
    }
    return *material_;
}

void MeshRenderer::setStatic(bool s) {
    if (s == static_) return;
    static_ = s;
    // Both directions count, since the renderer either joins the static set or leaves it.
    if (isActiveAndEnabled())
        if (GfxWorld* w = GfxWorld::current()) w->markStaticDirty();
}

MeshPtr MeshRenderer::mesh() const {
    if (!gameObject()) return nullptr;
    MeshFilter* f = gameObject()->getComponent<MeshFilter>();
    return f ? f->sharedMesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    MeshPtr m = mesh();
    if (!m || m->positions.empty()) return {transform().position(), {}};
    return transformBounds(m->bounds(), transform().localToWorldMatrix());
}

bool MeshRenderer::isVisible() const {
    // The previous frame counts too, so at frame 10 a last draw in 9 or 10 passes. The first test
    // is needed at frame 0, where the never-drawn value -1 would satisfy the second.
    return lastDrawnFrame >= 0 && lastDrawnFrame >= Time::frameCount() - 1;
}

void MeshRenderer::onEnable() {
    if (GfxWorld* w = GfxWorld::current()) w->add(this);
}

void MeshRenderer::onDisable() {
    if (GfxWorld* w = GfxWorld::current()) w->remove(this);
}

void MeshRenderer::inspect(Inspector& in) {
    in("castShadows", castShadows);
    in("receiveShadows", receiveShadows);
    in("lightmapIndex", lightmapIndex);
    in.property(
        "isStatic", [&] { return static_; }, [&](bool b) { setStatic(b); });
    in.readOnly("material", material_ ? material_->name() : std::string());
    // Editing the colour goes through material(), so it gives this renderer its own copy and
    // leaves others that share the material unchanged.
    in.property(
        "color", [&] { return material_ ? material_->color() : Color::white(); },
        [&](Color c) { material().setColor(c); });
}

}  // namespace eng
