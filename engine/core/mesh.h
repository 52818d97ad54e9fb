#pragma once
// Triangle mesh data shared by rendering, physics (mesh colliders) and
// navigation (walkable geometry). Flat-shaded meshes simply repeat vertices.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

struct Mesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;  // one per position (may be empty: computed flat)
    std::vector<Color> colors;     // one per position (may be empty: white)
    std::vector<Vector2> uvs;      // one per position (may be empty)
    std::vector<uint32_t> indices; // three per triangle
    // Bone weights for skinned meshes are not used: characters are rigid parts
    // parented to bones.

    size_t triangleCount() const { return indices.size() / 3; }
    Bounds bounds() const;
    // Fills normals with each triangle's face normal (vertices must not be shared).
    void computeFlatNormals();
    // Appends another mesh transformed by m.
    void append(const Mesh& other, const Matrix4& m);
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace eng
