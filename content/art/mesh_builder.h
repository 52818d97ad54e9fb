#pragma once
// Low-poly, flat-shaded meshes with vertex colours. Every face gets its own
// vertices so lighting stays faceted; faces are wound so that their normal
// points away from the hint given (usually the shape's centre), which keeps
// the builders free of winding bookkeeping.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/mesh.h"

namespace content::art {

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name = "mesh");

    // Local transform applied to everything added until popped.
    void push(const eng::Vector3& offset, const eng::Quaternion& rot = eng::Quaternion::identity(),
              const eng::Vector3& scale = eng::Vector3::one());
    void pop();

    // A convex polygon (3+ points, in order around it). Its normal points
    // away from `inside` (a point behind the face).
    void polygon(const std::vector<eng::Vector3>& pts, const eng::Vector3& inside, const eng::Color& c);
    void triangle(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& c, const eng::Vector3& inside,
                  const eng::Color& col);
    // A face whose points are given in the order that faces `outward`.
    void quadFacing(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& c, const eng::Vector3& d,
                    const eng::Vector3& outward, const eng::Color& col);

    // Axis-aligned box around `center` (in the current local frame).
    void box(const eng::Vector3& center, const eng::Vector3& size, const eng::Color& c);
    // Box with its top face a little lighter and the bottom darker (reads better from above).
    void shadedBox(const eng::Vector3& center, const eng::Vector3& size, const eng::Color& c);
    // Wedge over the box footprint: height 0 at -z, full height at +z.
    void wedge(const eng::Vector3& center, const eng::Vector3& size, const eng::Color& c);
    // Prism with `sides` sides around the y axis, from y0 to y1 (radii may differ: a cone when r1 is 0).
    void cylinder(const eng::Vector3& base, float r0, float r1, float height, int sides, const eng::Color& c,
                  bool caps = true);
    // Low-poly sphere (an octahedron subdivided `detail` times), optionally squashed by `scale`.
    void sphere(const eng::Vector3& center, const eng::Vector3& radii, int detail, const eng::Color& c);
    // Capsule along y: cylinder plus two half-domes.
    void capsule(const eng::Vector3& center, float radius, float height, int sides, const eng::Color& c);

    eng::Mesh& mesh() { return mesh_; }
    // The finished mesh (normals computed).
    std::shared_ptr<eng::Mesh> build();

private:
    eng::Vector3 apply(const eng::Vector3& p) const;
    void emit(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& c, const eng::Color& col);

    eng::Mesh mesh_;
    std::vector<eng::Matrix4> stack_;
};

// Colour helpers.
eng::Color shade(const eng::Color& c, float factor);
eng::Color mix(const eng::Color& a, const eng::Color& b, float t);
// Parses "#rrggbb"; `fallback` for anything else.
eng::Color parseColor(const std::string& text, const eng::Color& fallback);

}  // namespace content::art
