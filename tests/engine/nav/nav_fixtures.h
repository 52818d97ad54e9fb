/*
 * Builds box geometry for navigation tests in three forms that share one mesh maker. boxMesh gives
 * a box around the origin; addBox bakes a translation into a build input, while boxObject leaves
 * the mesh at its origin and lets the object's transform place it. The floor variants only turn
 * edge coordinates into a centre and a size, then hand over to the box variants.
 */
#pragma once
// Small geometry for navigation tests: boxes as meshes, as build input and as
// scene objects carrying a NavMeshSource.
#include <memory>
#include <string>

#include "engine/core/mesh.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_build_input.h"
#include "engine/nav/nav_mesh_source.h"

namespace navtest {

using eng::NavArea;
using eng::Vector3;

// An axis-aligned box centred on the origin.
inline std::shared_ptr<eng::Mesh> boxMesh(const Vector3& size) {
    auto m = std::make_shared<eng::Mesh>();
    m->name = "box";
    Vector3 h = size * 0.5f;
    // The bits of i choose the corner's signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
    // (binary 101) is (+x, -y, +z); the face table relies on this numbering.
    for (int i = 0; i < 8; ++i)
        m->positions.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Each quad splits along its f[0]-f[2] diagonal, giving 12 triangles and 36 indices.
    for (auto& f : faces) m->indices.insert(m->indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    return m;
}

inline void addBox(eng::NavBuildInput& in, const Vector3& center, const Vector3& size, NavArea area) {
    in.addMesh(*boxMesh(size), eng::Matrix4::trs(center, eng::Quaternion::identity(), Vector3::one()), area);
}

// A floor slab whose top is at `topY`.
inline void addFloor(eng::NavBuildInput& in, float minX, float maxX, float minZ, float maxZ, float topY = 0) {
    // The slab is 0.2 thick, so its centre lies 0.1 below the top: topY 1.5 gives a slab from 1.3
    // to 1.5.
    addBox(in, {(minX + maxX) * 0.5f, topY - 0.1f, (minZ + maxZ) * 0.5f}, {maxX - minX, 0.2f, maxZ - minZ},
           NavArea::Walkable);
}

inline eng::SceneObject* boxObject(const std::string& name, const Vector3& center, const Vector3& size,
                                   NavArea area, eng::SceneObject* parent = nullptr) {
    eng::SceneObject* o = eng::SceneObject::create(name, parent);
    o->transform().setPosition(center);
    o->addComponent<eng::NavMeshSource>(boxMesh(size), area);
    return o;
}

inline eng::SceneObject* floorObject(const std::string& name, float minX, float maxX, float minZ, float maxZ,
                                     float topY = 0, eng::SceneObject* parent = nullptr) {
    return boxObject(name, {(minX + maxX) * 0.5f, topY - 0.1f, (minZ + maxZ) * 0.5f},
                     {maxX - minX, 0.2f, maxZ - minZ}, NavArea::Walkable, parent);
}

}  // namespace navtest
