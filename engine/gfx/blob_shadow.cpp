/*
 * Works out where a character's ground shadow goes and how strong it is. While enabled, the
 * component is registered with the current GfxWorld; placement() computes the disc afresh on each
 * call from the transform and the shared ground probe.
 */
#include "engine/gfx/blob_shadow.h"

#include "engine/core/scene_object.h"
#include "engine/gfx/gfx_world.h"

namespace eng {
namespace {
BlobShadow::GroundProbe& probe() {
    static BlobShadow::GroundProbe p;
    return p;
}
// The probe starts a little above the feet so a foot below the floor still finds it.
constexpr float kProbeLift = 0.5f;
constexpr float kLift = 0.02f;
}  // namespace

void BlobShadow::setGroundProbe(GroundProbe p) {
    probe() = std::move(p);
}

BlobShadow::Placement BlobShadow::placement() const {
    Placement out;
    Vector3 base = transform().position() + offset;
    float ground = base.y;
    if (probe()) {
        float y = 0;
        Vector3 from{base.x, base.y + kProbeLift, base.z};
        // The reach grows by the same lift as the start, so the ray still ends maxHeight below the
        // base. A miss returns alpha 0.
        if (!probe()(from, maxHeight + kProbeLift, y)) return out;
        ground = y;
    }
    float height = base.y - ground;
    if (height < 0) height = 0;
    if (maxHeight > 0 && height >= maxHeight) return out;
    float fade = maxHeight > 0 ? 1.0f - height / maxHeight : 1.0f;
    out.center = {base.x, ground + kLift, base.z};
    // With radius 0.6 and maxHeight 3, a height of 1.5 gives fade 0.5, so radius 0.48.
    out.radius = radius * (0.6f + 0.4f * fade);
    out.alpha = mathf::clamp01(opacity) * fade;
    return out;
}

void BlobShadow::onEnable() {
    if (GfxWorld* w = GfxWorld::current()) w->add(this);
}

void BlobShadow::onDisable() {
    if (GfxWorld* w = GfxWorld::current()) w->remove(this);
}

void BlobShadow::inspect(Inspector& in) {
    in("radius", radius);
    in("opacity", opacity);
    in("maxHeight", maxHeight);
}

}  // namespace eng
