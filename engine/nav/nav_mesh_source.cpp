/*
 * Enters each source in the running engine's NavSystem for its whole lifetime and works out its
 * box in the world. Every constructor, copying included, looks the registry up and registers; the
 * destructor leaves that same registry. Without a running engine the pointer is null and both
 * steps are skipped.
 */
#include "engine/nav/nav_mesh_source.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_system.h"

namespace eng {

namespace {
NavSystem* registryOfRunningEngine() {
    Engine* e = Engine::current();
    return e ? &e->system<NavSystem>() : nullptr;
}
}  // namespace

// Sources register when made (not when enabled) so that a build run while a
// scene is still waking up sees every source already placed in it.
NavMeshSource::NavMeshSource() : registry_(registryOfRunningEngine()) {
    if (registry_) registry_->registerSource(this);
}

NavMeshSource::NavMeshSource(MeshPtr m, NavArea a)
    : mesh(std::move(m)), area(a), registry_(registryOfRunningEngine()) {
    if (registry_) registry_->registerSource(this);
}

NavMeshSource::NavMeshSource(const NavMeshSource& o)
    : Component(o), mesh(o.mesh), area(o.area), registry_(registryOfRunningEngine()) {
    if (registry_) registry_->registerSource(this);
}

// Uses the registry stored at construction, so that NavSystem must still be alive here.
NavMeshSource::~NavMeshSource() {
    if (registry_) registry_->unregisterSource(this);
}

Bounds NavMeshSource::worldBounds() const {
    if (!gameObject()) return {};
    const Matrix4& m = transform().localToWorldMatrix();
    if (!mesh || mesh->positions.empty()) return {m.multiplyPoint(Vector3::zero()), Vector3::zero()};
    // Only the local box is cached; the object's transform is applied anew on each call, so moving
    // it needs no refresh.
    if (boundsOf_ != mesh.get() || boundsCount_ != mesh->positions.size()) {
        localBounds_ = mesh->bounds();
        boundsOf_ = mesh.get();
        boundsCount_ = mesh->positions.size();
    }
    Vector3 lo = localBounds_.min(), hi = localBounds_.max();
    Bounds out{m.multiplyPoint(lo), Vector3::zero()};
    // A rotated box needs all eight corners. The bits of i choose them: 5 is binary 101 and gives
    // hi.x, lo.y, hi.z.
    for (int i = 1; i < 8; ++i)
        out.encapsulate(m.multiplyPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
    return out;
}

void NavMeshSource::inspect(Inspector& in) {
    in.property(
        "area", [&] { return static_cast<int>(area); },
        [&](int v) { area = v == 1 ? NavArea::NotWalkable : NavArea::Walkable; });
    in.readOnly("mesh", mesh ? mesh->name : std::string());
    in.readOnly("triangles", mesh ? mesh->triangleCount() : size_t{0});
}

}  // namespace eng
