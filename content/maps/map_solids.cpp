/*
 * Reduces a map layout to a flat list of boxes and ramps in world space, and answers height and
 * containment questions about them. mapSolids() emits the ground first, then the perimeter, then
 * the pieces in authoring order, with a building split into wall segments, lintels and a roof.
 * Solids keep the index of their piece, or -1 for the ground and perimeter. The queries turn a
 * world point into the solid's own frame and compare it with half the size.
 */
#include "content/maps/map_solids.h"

#include <cmath>

namespace content::maps {

using eng::Color;
using eng::Quaternion;
using eng::Vector3;

namespace {

// In this frame the solid is centred on the origin with its sides along the axes.
Vector3 toLocal(const Solid& s, const Vector3& p) { return s.rotation().inverse() * (p - s.center); }

// Takes the middle of the bottom face, while a solid stores its centre: base y 2 with height 3
// gives centre y 3.5.
Solid box(const std::string& name, const Vector3& base, const Vector3& size, float yaw, const Color& c, int piece) {
    Solid s;
    s.name = name;
    s.center = {base.x, base.y + size.y * 0.5f, base.z};
    s.size = size;
    s.yaw = yaw;
    s.color = c;
    s.piece = piece;
    return s;
}

// A point given in the piece's frame (relative to its base centre) in world space.
Vector3 place(const Piece& p, const Vector3& local) { return p.pos + Quaternion::euler(0, p.yaw, 0) * local; }

void addBuilding(const MapLayout& m, const Piece& p, int index, std::vector<Solid>& out) {
    const float t = 0.3f;
    Color wall = m.color(p.color.empty() ? "wall" : p.color, Color::hex(0xb8a888));
    Color roof = m.color(p.roofColor.empty() ? "roof" : p.roofColor, eng::Color::hex(0x7a6a58));
    float w = p.size.x, h = p.size.y, d = p.size.z;
    std::string base = "Building" + std::to_string(index);
    // Each side: its length, the wall's centre and the axis along it.
    struct SideInfo {
        Side side;
        float length;
        Vector3 centre;
        Vector3 along;
        float yaw;
    };
    // Walls are set in by half their thickness so the outer face lies on the footprint's edge:
    // depth 10 puts the north wall at z = 4.85. Sides use the full length, so they overlap at the
    // corners. The yaw here only tells which axis carries the length; the boxes turn with the
    // piece.
    SideInfo sides[4] = {
        {Side::North, w, {0, 0, d * 0.5f - t * 0.5f}, {1, 0, 0}, 0},
        {Side::East, d, {w * 0.5f - t * 0.5f, 0, 0}, {0, 0, 1}, 90},
        {Side::South, w, {0, 0, -d * 0.5f + t * 0.5f}, {1, 0, 0}, 0},
        {Side::West, d, {-w * 0.5f + t * 0.5f, 0, 0}, {0, 0, 1}, 90},
    };
    int part = 0;
    for (const SideInfo& si : sides) {
        // Cut the wall into segments around its doors.
        struct Gap {
            float a, b, height;
        };
        std::vector<Gap> gaps;
        // Door height is capped 0.3 m below the wall's top, which leaves room for a lintel.
        for (const Door& door : p.doors)
            if (door.side == si.side)
                gaps.push_back({door.offset - door.width * 0.5f, door.offset + door.width * 0.5f, std::min(door.height, h - 0.3f)});
        // The sweep below moves the cursor one way only, so gaps must come in order of their
        // start.
        std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.a < b.a; });
        float cursor = -si.length * 0.5f;
        auto segment = [&](float a, float b, float y0, float y1) {
            // Drops pieces under 5 cm, including the empty ones that arise where a door touches a
            // corner or another door.
            if (b - a < 0.05f || y1 - y0 < 0.05f) return;
            float mid = (a + b) * 0.5f;
            Vector3 local = si.centre + si.along * mid;
            local.y = y0;
            float len = b - a;
            Vector3 size = si.yaw == 0 ? Vector3{len, y1 - y0, t} : Vector3{t, y1 - y0, len};
            Solid s = box(base + "_Wall" + std::to_string(part++), place(p, local), size, p.yaw, wall, index);
            s.walkable = false;
            out.push_back(s);
        };
        // For a 10 m wall, 3 m high, with one default door in the middle, the gap runs from -1.1
        // to 1.1. The result is wall from -5 to -1.1, a lintel from 2.5 to 3 m, and wall from 1.1
        // to 5.
        for (const Gap& g : gaps) {
            // Cuts off what an earlier door already covered or what passes the wall's end; a gap
            // with nothing left is skipped.
            float ga = std::max(g.a, cursor), gb = std::min(g.b, si.length * 0.5f);
            if (gb <= ga) continue;
            segment(cursor, ga, 0, h);
            segment(ga, gb, g.height, h);  // lintel
            cursor = gb;
        }
        segment(cursor, si.length * 0.5f, 0, h);
    }
    if (p.roof) {
        // The roof rests on the wall tops and overhangs the footprint by 0.2 m on each side.
        Solid r = box(base + "_Roof", place(p, {0, h, 0}), {w + 0.4f, 0.3f, d + 0.4f}, p.yaw, roof, index);
        r.walkable = false;
        out.push_back(r);
    }
}

}  // namespace

bool Solid::topAt(float x, float z, float& top) const {
    // The solid's own centre height is used, so only x and z decide. On a miss `top` is left
    // unset.
    Vector3 l = toLocal(*this, {x, center.y, z});
    if (std::fabs(l.x) > size.x * 0.5f || std::fabs(l.z) > size.z * 0.5f) return false;
    if (shape == Shape::Ramp) {
        // The fraction goes from 0 at the local -z edge to 1 at +z. On a ramp 4 m long and 2 m
        // high, local z = 1 gives 0.75 and a surface 1.5 m above the bottom.
        float f = (l.z + size.z * 0.5f) / size.z;
        top = bottom() + f * size.y;
    } else {
        top = center.y + size.y * 0.5f;
    }
    return true;
}

bool Solid::contains(const Vector3& p, float margin) const {
    Vector3 l = toLocal(*this, p);
    if (std::fabs(l.x) > size.x * 0.5f + margin || std::fabs(l.z) > size.z * 0.5f + margin) return false;
    float top = center.y + size.y * 0.5f;
    // With a margin the point may lie beyond the ramp's ends, so the fraction is clamped to keep
    // the slope between bottom and top.
    if (shape == Shape::Ramp) top = bottom() + eng::mathf::clamp01((l.z + size.z * 0.5f) / size.z) * size.y;
    return p.y > bottom() - margin && p.y < top + margin;
}

std::vector<Solid> mapSolids(const MapLayout& m) {
    std::vector<Solid> out;
    Color ground = m.color("ground", Color::hex(0x8a8f7a));
    Color boundary = m.color("boundary", m.color("wall", Color::hex(0x777777)));
    float hx = m.sizeX * 0.5f, hz = m.sizeZ * 0.5f;
    // The block is 1 m thick with its base at -1, so its top is at y = 0. It reaches 2 m past the
    // arena on each side.
    Solid g = box("Ground", {0, -1, 0}, {m.sizeX + 4, 1, m.sizeZ + 4}, 0, ground, -1);
    out.push_back(g);
    // Perimeter: visible walls plus a tall invisible fence just outside them.
    const float t = kBoundaryThickness;
    struct Edge {
        const char* name;
        Vector3 pos;
        Vector3 size;
    };
    // Inner faces lie exactly on the arena's edge. North and south are longer by two thicknesses
    // so that they fill the corners. The zero heights are replaced below.
    Edge edges[4] = {{"North", {0, 0, hz + t * 0.5f}, {m.sizeX + 2 * t, 0, t}},
                     {"South", {0, 0, -hz - t * 0.5f}, {m.sizeX + 2 * t, 0, t}},
                     {"East", {hx + t * 0.5f, 0, 0}, {t, 0, m.sizeZ}},
                     {"West", {-hx - t * 0.5f, 0, 0}, {t, 0, m.sizeZ}}};
    for (const Edge& e : edges) {
        Solid w = box(std::string("Boundary") + e.name, e.pos, {e.size.x, m.boundaryHeight, e.size.z}, 0, boundary, -1);
        w.walkable = false;
        out.push_back(w);
        // The invisible part starts at the visible wall's top and continues upwards in the same
        // footprint.
        Solid inv = box(std::string("Fence") + e.name, {e.pos.x, m.boundaryHeight, e.pos.z},
                        {e.size.x, kInvisibleBoundaryHeight, e.size.z}, 0, boundary, -1);
        inv.visible = false;
        inv.walkable = false;
        out.push_back(inv);
    }
    for (size_t i = 0; i < m.pieces.size(); ++i) {
        const Piece& p = m.pieces[i];
        int idx = static_cast<int>(i);
        std::string name = std::string(pieceKindName(p.kind));
        name[0] = static_cast<char>(std::toupper(name[0]));
        name += std::to_string(i);
        Color c = m.color(p.color, m.color("wall", Color::hex(0x999999)));
        switch (p.kind) {
            case PieceKind::Building:
                addBuilding(m, p, idx, out);
                break;
            case PieceKind::Ramp: {
                Solid s = box(name, p.pos, p.size, p.yaw, m.color(p.color.empty() ? "ramp" : p.color, c), idx);
                s.shape = Solid::Shape::Ramp;
                out.push_back(s);
                break;
            }
            case PieceKind::Wall:
            case PieceKind::Fence: {
                Vector3 a = p.pos, b = p.to;
                Vector3 d = b - a;
                d.y = 0;
                float len = d.magnitude();
                // A run under 0.1 m has no usable direction and yields no solid.
                if (len < 0.1f) break;
                float yaw = std::atan2(d.x, d.z) * eng::mathf::kRad2Deg;
                // Fences have a fixed thickness and a capped height; walls use the piece's x size,
                // but at least 0.2 m.
                float thick = p.kind == PieceKind::Fence ? 0.15f : std::max(0.2f, p.size.x);
                float height = p.kind == PieceKind::Fence ? std::min(p.size.y, 1.3f) : p.size.y;
                Solid s = box(name, (a + b) * 0.5f, {thick, height, len}, yaw,
                              m.color(p.color.empty() ? (p.kind == PieceKind::Fence ? "fence" : "wall") : p.color, c), idx);
                // box() worked from the average height of both ends; this stands the solid on the
                // start point's height instead. With ends at 1 and 3 m and height 2, the centre
                // moves from 3 to 2.
                s.center.y = a.y + height * 0.5f;
                s.walkable = false;
                out.push_back(s);
                break;
            }
            case PieceKind::Tree: {
                // Only the trunk blocks; the crown is visual.
                float r = std::max(0.3f, p.size.x * 0.12f);
                Solid s = box(name, p.pos, {r, p.size.y, r}, p.yaw, m.color("trunk", c), idx);
                s.walkable = false;
                out.push_back(s);
                break;
            }
            case PieceKind::Lamp: {
                Solid s = box(name, p.pos, {0.25f, p.size.y, 0.25f}, 0, m.color("metal", c), idx);
                s.walkable = false;
                out.push_back(s);
                break;
            }
            default: {
                Solid s = box(name, p.pos, p.size, p.yaw, c, idx);
                // Thin or high-topped props are not floors; decks and blocks are.
                s.walkable = p.kind == PieceKind::Box || p.kind == PieceKind::Platform || p.kind == PieceKind::Container;
                out.push_back(s);
                break;
            }
        }
    }
    return out;
}

// Finds the highest visible top at or below `fromY`, with 1 mm of slack so that a point standing
// on a surface still finds it. Under a deck at 3 m, a start at 2 m gives the ground's 0. The
// walkable flag is not considered, so roofs and wall tops count. Where nothing is found the result
// is 0.
float surfaceHeight(const std::vector<Solid>& solids, float x, float z, float fromY) {
    float best = -1e9f;
    for (const Solid& s : solids) {
        if (!s.visible) continue;
        float top;
        if (s.topAt(x, z, top) && top <= fromY + 1e-3f && top > best) best = top;
    }
    return best < -1e8f ? 0.0f : best;
}

}  // namespace content::maps
