/*
 * Decides when a navigation mesh has to be built and over which box, and leaves the building and
 * installing to NavSystem. Both ways of building, the blocking build and startAsync, first note
 * the box centre and the signature of the sources in rt_, so that onFrame can later compare the
 * world with what the newest build was given. The surface passes itself as the owner, which lets
 * NavSystem cancel its jobs and drop its mesh in onDisable.
 */
#include "engine/nav/nav_mesh_surface.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/nav/nav_system.h"

namespace eng {

Vector3 NavMeshSurface::wantedCentre() const {
    const SceneObject* tracked = trackedObject.get();
    return (tracked ? tracked->transform().position() : transform().position()) + center;
}

Bounds NavMeshSurface::buildBox() const {
    return {rt_.boxPlaced ? rt_.boxCentre : wantedCentre(), size * 0.5f};
}

NavMeshDataPtr NavMeshSurface::build() {
    NavSystem& sys = NavSystem::get();
    rt_.boxCentre = wantedCentre();
    rt_.boxPlaced = true;
    Bounds box = buildBox();
    const Bounds* region = bounded() ? &box : nullptr;
    rt_.signature = sys.sourcesSignature(region);
    rt_.haveSignature = true;
    rt_.again = false;
    // NavSystem::build cancels this owner's pending jobs, so there is none left to wait for; job
    // ids start at 1 and 0 means no job.
    rt_.job = 0;
    NavMeshDataPtr mesh = sys.build(settings, region, this);
    ++rt_.builds;
    return mesh;
}

void NavMeshSurface::startAsync(const Vector3& centre, uint64_t signature) {
    NavSystem& sys = NavSystem::get();
    rt_.boxCentre = centre;
    rt_.boxPlaced = true;
    rt_.signature = signature;
    rt_.haveSignature = true;
    rt_.again = false;
    Bounds box = buildBox();
    // The callback runs in a later call, when the mesh is installed, so the surface is asked for
    // again through the Ref and may be null by then.
    Ref<NavMeshSurface> self(this);
    rt_.job = sys.buildAsync(settings, bounded() ? &box : nullptr, this, [self](const NavMeshDataPtr&) {
        if (NavMeshSurface* s = self.get()) ++s->rt_.builds;
    });
}

void NavMeshSurface::requestRebuild() {
    if (!isActiveAndEnabled()) return;
    if (rebuilding()) {
        rt_.again = true;
        return;
    }
    Vector3 centre = wantedCentre();
    Bounds box{centre, size * 0.5f};
    startAsync(centre, NavSystem::get().sourcesSignature(bounded() ? &box : nullptr));
}

bool NavMeshSurface::rebuilding() const {
    NavSystem* sys = NavSystem::find();
    return rt_.job && sys && sys->buildPending(rt_.job);
}

void NavMeshSurface::onEnable() {
    rt_.timer = 0;
    if (buildOnEnable) build();
}

void NavMeshSurface::onDisable() {
    if (NavSystem* sys = NavSystem::find()) sys->releaseOwner(this);
    const int builds = rt_.builds;
    // Box, signature and job are forgotten so that the next enable starts afresh; only the build
    // count is carried over.
    rt_ = Runtime();
    rt_.builds = builds;
}

void NavMeshSurface::onFrame() {
    if (!rebuildAtRuntime) return;
    rt_.timer += Time::unscaledDeltaTime();
    if (rt_.timer < checkInterval && !rt_.again) return;
    rt_.timer = 0;
    if (rebuilding()) return;
    NavSystem& sys = NavSystem::get();
    Vector3 centre = rt_.boxPlaced ? rt_.boxCentre : wantedCentre();
    bool moved = false;
    if (bounded()) {
        Vector3 want = wantedCentre();
        float limit = std::isfinite(rebuildDistance) && rebuildDistance > 0 ? rebuildDistance : 0.0f;
        // With a rebuildDistance of 4 and the box at x = 10, a wanted centre at x = 13 keeps the
        // old box and one at x = 15 moves it there.
        if (!rt_.boxPlaced || Vector3::distance(want, centre) > limit) {
            moved = rt_.boxPlaced;
            centre = want;
        }
    }
    Bounds box{centre, size * 0.5f};
    uint64_t signature = sys.sourcesSignature(bounded() ? &box : nullptr);
    // The signature covers only sources touching the box, so a moved box forces a build even when
    // the hash is the same.
    if (!moved && !rt_.again && rt_.haveSignature && signature == rt_.signature) return;
    startAsync(centre, signature);
}

void NavMeshSurface::onCloned(const CloneMap& map) {
    map.remap(trackedObject);
}

void NavMeshSurface::inspect(Inspector& in) {
    in("agentRadius", settings.agentRadius);
    in("agentHeight", settings.agentHeight);
    in("maxSlope", settings.maxSlope);
    in("stepHeight", settings.stepHeight);
    in("cellSize", settings.cellSize);
    in("cellHeight", settings.cellHeight);
    in("tileSize", settings.tileSize);
    in("center", center);
    in("size", size);
    in("buildOnEnable", buildOnEnable);
    in("rebuildAtRuntime", rebuildAtRuntime);
    in("rebuildDistance", rebuildDistance);
    in("checkInterval", checkInterval);
    in.readOnly("buildCount", rt_.builds);
    in.readOnly("rebuilding", rebuilding());
    const SceneObject* tracked = trackedObject.get();
    in.readOnly("trackedObject", tracked ? tracked->name() : std::string());
}

}  // namespace eng
