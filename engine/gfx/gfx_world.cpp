/*
 * Registers and unregisters the drawable components of the running engine, and raises the static
 * version when a static renderer joins or leaves, so that batches built from the old set can be
 * recognized as stale.
 */
#include "engine/gfx/gfx_world.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/gfx/blob_shadow.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/particle_system.h"

namespace eng {

GfxWorld* GfxWorld::current() {
    Engine* e = Engine::current();
    return e ? &e->system<GfxWorld>() : nullptr;
}

void GfxWorld::add(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

// Closes the gap by shifting instead of swapping in the last item, because cameras() promises the
// order of enabling.
void GfxWorld::remove(Camera* c) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
}

void GfxWorld::add(MeshRenderer* r) {
    // A repeated add stops here, so it does not raise the static version and cause a needless
    // rebuild.
    if (renderers_.contains(r)) return;
    renderers_.add(r);
    if (r->isStatic()) markStaticDirty();
}

void GfxWorld::remove(MeshRenderer* r) {
    if (!renderers_.contains(r)) return;
    renderers_.remove(r);
    if (r->isStatic()) markStaticDirty();
}

void GfxWorld::add(Light* l) {
    lights_.add(l);
}
void GfxWorld::remove(Light* l) {
    lights_.remove(l);
}
void GfxWorld::add(ParticleSystem* p) {
    particles_.add(p);
}
void GfxWorld::remove(ParticleSystem* p) {
    particles_.remove(p);
}
void GfxWorld::add(BlobShadow* s) {
    shadows_.add(s);
}
void GfxWorld::remove(BlobShadow* s) {
    shadows_.remove(s);
}

}  // namespace eng
