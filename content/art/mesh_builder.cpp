/*
 * Collects coloured triangles for one mesh and hands out a finished copy. The solid shapes break
 * down into faces that go through polygon, which moves the points by the current transform, works
 * out which way the face must wind and passes triangles to emit. Callers therefore give a point
 * behind the face instead of minding the winding. The transform stack is read as each face is
 * added, so a push affects later shapes and not those already in the mesh.
 */
#include "content/art/mesh_builder.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace content::art {

using eng::Color;
using eng::Matrix4;
using eng::Quaternion;
using eng::Vector3;

MeshBuilder::MeshBuilder(std::string name) { mesh_.name = std::move(name); }

void MeshBuilder::push(const Vector3& offset, const Quaternion& rot, const Vector3& scale) {
    Matrix4 local = Matrix4::trs(offset, rot, scale);
    // The new transform is multiplied on the right, so points go through the innermost one first
    // and then through those around it. The stored matrix is already the full product, which lets
    // apply use just the top one.
    stack_.push_back(stack_.empty() ? local : stack_.back() * local);
}

void MeshBuilder::pop() {
    // A pop without a matching push does nothing.
    if (!stack_.empty()) stack_.pop_back();
}

Vector3 MeshBuilder::apply(const Vector3& p) const { return stack_.empty() ? p : stack_.back().multiplyPoint(p); }

// Expects points that are already transformed. Three new vertices are added per triangle and none
// are shared, with positions and colours growing in step so that one index fits both.
void MeshBuilder::emit(const Vector3& a, const Vector3& b, const Vector3& c, const Color& col) {
    auto base = static_cast<uint32_t>(mesh_.positions.size());
    for (const Vector3* p : {&a, &b, &c}) {
        mesh_.positions.push_back(*p);
        mesh_.colors.push_back(col);
    }
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
}

// The points and the inside hint are transformed before the normal is taken, so faces still turn
// outward under a rotated or mirrored transform. Fewer than three points add nothing.
void MeshBuilder::polygon(const std::vector<Vector3>& local, const Vector3& insideLocal, const Color& c) {
    if (local.size() < 3) return;
    std::vector<Vector3> pts;
    pts.reserve(local.size());
    for (const Vector3& p : local) pts.push_back(apply(p));
    Vector3 inside = apply(insideLocal);
    Vector3 centre;
    for (const Vector3& p : pts) centre += p;
    centre = centre / static_cast<float>(pts.size());
    // Newell's normal copes with slightly non-planar input.
    Vector3 n;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vector3& a = pts[i];
        const Vector3& b = pts[(i + 1) % pts.size()];
        // Summing the cross products of neighbouring points round the closed loop gives a vector
        // along the face normal wherever the origin is. Its length grows with the area, which is
        // harmless because just the sign of the dot product below is used.
        n += Vector3::cross(a, b);
    }
    // For a box top at y = 1 with the hint at y = 0, a normal that came out pointing down gives a
    // negative dot product and the order is reversed. If the hint lies in the face's own plane the
    // result is 0 and the given order is kept, so the hint must be truly behind the face.
    bool flip = Vector3::dot(n, centre - inside) < 0;  // same sense as cross(b - a, c - a)
    // A fan from the first point, n - 2 triangles for n points; this fills the shape correctly
    // only when it is convex.
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        if (!flip)
            emit(pts[0], pts[i], pts[i + 1], c);
        else
            emit(pts[0], pts[i + 1], pts[i], c);
    }
}

void MeshBuilder::triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& inside,
                           const Color& col) {
    polygon({a, b, c}, inside, col);
}

void MeshBuilder::quadFacing(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                             const Vector3& outward, const Color& col) {
    Vector3 centre = (a + b + c + d) * 0.25f;
    // The hint is placed one `outward` behind the face's centre, so `outward` need not be of unit
    // length, but it must not be zero or lie in the face.
    polygon({a, b, c, d}, centre - outward, col);
}

void MeshBuilder::box(const Vector3& ctr, const Vector3& size, const Color& c) {
    Vector3 h = size * 0.5f;
    auto P = [&](float sx, float sy, float sz) { return Vector3{ctr.x + sx * h.x, ctr.y + sy * h.y, ctr.z + sz * h.z}; };
    polygon({P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1)}, ctr, c);       // top
    polygon({P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1)}, ctr, c);   // bottom
    polygon({P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)}, ctr, c);       // front (+z)
    polygon({P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1)}, ctr, c);   // back
    polygon({P(1, -1, -1), P(1, -1, 1), P(1, 1, 1), P(1, 1, -1)}, ctr, c);       // right
    polygon({P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1)}, ctr, c);   // left
}

void MeshBuilder::shadedBox(const Vector3& ctr, const Vector3& size, const Color& c) {
    Vector3 h = size * 0.5f;
    auto P = [&](float sx, float sy, float sz) { return Vector3{ctr.x + sx * h.x, ctr.y + sy * h.y, ctr.z + sz * h.z}; };
    polygon({P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1)}, ctr, shade(c, 1.12f));
    polygon({P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1)}, ctr, shade(c, 0.6f));
    polygon({P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)}, ctr, c);
    polygon({P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1)}, ctr, shade(c, 0.9f));
    polygon({P(1, -1, -1), P(1, -1, 1), P(1, 1, 1), P(1, 1, -1)}, ctr, shade(c, 0.95f));
    polygon({P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1)}, ctr, shade(c, 0.85f));
}

void MeshBuilder::wedge(const Vector3& ctr, const Vector3& size, const Color& c) {
    Vector3 h = size * 0.5f;
    // Low edge at -z (y = bottom), high edge at +z (y = top).
    Vector3 b0{ctr.x - h.x, ctr.y - h.y, ctr.z - h.z}, b1{ctr.x + h.x, ctr.y - h.y, ctr.z - h.z};
    Vector3 b2{ctr.x + h.x, ctr.y - h.y, ctr.z + h.z}, b3{ctr.x - h.x, ctr.y - h.y, ctr.z + h.z};
    Vector3 t2{ctr.x + h.x, ctr.y + h.y, ctr.z + h.z}, t3{ctr.x - h.x, ctr.y + h.y, ctr.z + h.z};
    // The box centre would not do as the hint: the slope passes right through it, and the test in
    // polygon would give 0. This point is lower and further back, inside the solid.
    Vector3 inside{ctr.x, ctr.y - h.y * 0.5f, ctr.z + h.z * 0.5f};
    polygon({b0, b1, t2, t3}, inside, shade(c, 1.1f));  // slope
    polygon({b0, b1, b2, b3}, inside, shade(c, 0.6f));  // bottom
    polygon({b3, b2, t2, t3}, inside, shade(c, 0.9f));  // back wall
    polygon({b1, b2, t2}, inside, shade(c, 0.95f));
    polygon({b0, b3, t3}, inside, shade(c, 0.85f));
}

void MeshBuilder::cylinder(const Vector3& base, float r0, float r1, float height, int sides, const Color& c,
                           bool caps) {
    sides = std::max(3, sides);
    Vector3 inside{base.x, base.y + height * 0.5f, base.z};
    std::vector<Vector3> ring0, ring1;
    for (int i = 0; i < sides; ++i) {
        float a = 2.0f * eng::mathf::kPi * static_cast<float>(i) / static_cast<float>(sides);
        float ca = std::cos(a), sa = std::sin(a);
        ring0.push_back({base.x + ca * r0, base.y, base.z + sa * r0});
        ring1.push_back({base.x + ca * r1, base.y + height, base.z + sa * r1});
    }
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        // Alternate a touch of shading between facets so round things read as round.
        Color fc = shade(c, 0.88f + 0.12f * std::fabs(std::cos(static_cast<float>(i) * 1.3f)));
        // A radius near 0 is treated as a tip. Its ring points all coincide, so a triangle
        // replaces the quad, which would otherwise add a triangle with no area.
        if (r1 <= 1e-4f)
            polygon({ring0[i], ring0[j], ring1[i]}, inside, fc);
        else if (r0 <= 1e-4f)
            polygon({ring0[i], ring1[j], ring1[i]}, inside, fc);
        else
            polygon({ring0[i], ring0[j], ring1[j], ring1[i]}, inside, fc);
    }
    if (caps) {
        if (r0 > 1e-4f) polygon(ring0, inside, shade(c, 0.6f));
        if (r1 > 1e-4f) polygon(ring1, inside, shade(c, 1.1f));
    }
}

void MeshBuilder::sphere(const Vector3& ctr, const Vector3& radii, int detail, const Color& c) {
    using Tri = std::array<Vector3, 3>;
    std::vector<Tri> tris;
    const Vector3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f})
            for (float sz : {-1.f, 1.f}) tris.push_back({X * sx, Y * sy, Z * sz});
    // Each round splits a triangle into four: detail 0 gives 8 triangles, 1 gives 32, 2 gives 128,
    // and 3 or more gives 512.
    for (int d = 0; d < std::min(detail, 3); ++d) {
        std::vector<Tri> next;
        for (const Tri& t : tris) {
            // New corners are pushed out to the unit sphere. Centre and radii come in after the
            // last round, because normalising squashed points would undo the squashing.
            Vector3 ab = (t[0] + t[1]).normalized(), bc = (t[1] + t[2]).normalized(), ca = (t[2] + t[0]).normalized();
            next.push_back({t[0], ab, ca});
            next.push_back({ab, t[1], bc});
            next.push_back({ca, bc, t[2]});
            next.push_back({ab, bc, ca});
        }
        tris.swap(next);
    }
    for (const Tri& t : tris) {
        Vector3 p[3];
        for (int i = 0; i < 3; ++i) p[i] = ctr + Vector3::scale(t[i], radii);
        // The mean height on the unit sphere, within -1 to 1, so the shade stays between 0.6
        // underneath and 1.1 on top.
        float upness = (t[0].y + t[1].y + t[2].y) / 3.0f;
        triangle(p[0], p[1], p[2], ctr, shade(c, 0.85f + 0.25f * upness));
    }
}

void MeshBuilder::capsule(const Vector3& ctr, float radius, float height, int sides, const Color& c) {
    // What is left of the height after both domes, and never negative.
    float body = std::max(0.0f, height - 2 * radius);
    cylinder({ctr.x, ctr.y - body * 0.5f, ctr.z}, radius, radius, body, sides, c, false);
    // Domes as cones in two rings.
    float ringR = radius * 0.7f, ringH = radius * 0.7f;
    cylinder({ctr.x, ctr.y + body * 0.5f, ctr.z}, radius, ringR, ringH, sides, c, false);
    cylinder({ctr.x, ctr.y + body * 0.5f + ringH, ctr.z}, ringR, 0.0f, radius - ringH + 0.05f, sides, c, false);
    cylinder({ctr.x, ctr.y - body * 0.5f - ringH, ctr.z}, ringR, radius, ringH, sides, c, false);
    cylinder({ctr.x, ctr.y - body * 0.5f - radius - 0.05f, ctr.z}, 0.0f, ringR, radius - ringH + 0.05f, sides, c,
             false);
}

std::shared_ptr<eng::Mesh> MeshBuilder::build() {
    mesh_.computeFlatNormals();
    // The result is a copy, so the builder can be added to and built again without changing meshes
    // already handed out.
    return std::make_shared<eng::Mesh>(mesh_);
}

Color shade(const Color& c, float f) {
    // Channels stop at 1, so a factor above 1 flattens bright colours: 0.95 at 1.12 becomes 1.
    // Alpha is left as it is.
    return {eng::mathf::clamp01(c.r * f), eng::mathf::clamp01(c.g * f), eng::mathf::clamp01(c.b * f), c.a};
}

Color mix(const Color& a, const Color& b, float t) { return Color::lerp(a, b, t); }

Color parseColor(const std::string& text, const Color& fallback) {
    if (text.size() != 7 || text[0] != '#') return fallback;
    unsigned v = 0;
    for (size_t i = 1; i < 7; ++i) {
        char ch = text[i];
        int d = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10 : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : -1;
        if (d < 0) return fallback;
        // Each digit moves the earlier ones up by four bits, so "#ff8000" ends as 0xff8000. Upper
        // and lower case both work.
        v = v * 16 + static_cast<unsigned>(d);
    }
    return Color::hex(v);
}

}  // namespace content::art
