#pragma once
// Draws the mesh of the MeshFilter on the same object with a material.
// Static renderers (map geometry that never moves) are merged by material into
// a few large buffers by the renderer; mark them with setStatic(true) before
// they are enabled, and keep their transforms still afterwards.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/gfx/material.h"

namespace eng {

class MeshFilter;

class MeshRenderer : public Component {
    VS_COMPONENT(MeshRenderer)
  public:
    MeshRenderer() = default;
    explicit MeshRenderer(MaterialPtr m) : material_(std::move(m)) {}
    MeshRenderer(const MeshRenderer& o);

    // The shared material (several renderers may draw with it).
    const MaterialPtr& sharedMaterial() const { return material_; }
    void setSharedMaterial(MaterialPtr m);
    // This renderer's own copy of its material, made on first use (a renderer
    // without a material gets a new "Standard" one).
    Material& material();
    void setMaterial(MaterialPtr m) { setSharedMaterial(std::move(m)); }

    bool castShadows = true;
    bool receiveShadows = true;
    // Lightmap stand-in: index into RenderSettings::lightmaps (-1: none) and its scale/offset.
    int lightmapIndex = -1;
    Vector4 lightmapScaleOffset{1, 1, 0, 0};

    bool isStatic() const { return static_; }
    void setStatic(bool s);

    // The mesh of the MeshFilter on this object (null when there is none).
    MeshPtr mesh() const;
    // World-space box around the mesh (zero size at the object's position without a mesh).
    Bounds bounds() const;
    // Frame the renderer last drew this renderer in (-1: never), for isVisible().
    int64_t lastDrawnFrame = -1;
    bool isVisible() const;

    void onEnable() override;
    void onDisable() override;
    void inspect(Inspector& in) override;

  private:
    template <class T>
    friend class GfxList;
    MaterialPtr material_;
    bool ownsInstance_ = false;
    bool static_ = false;
    int gfxSlot_ = -1;
};

}  // namespace eng
