/*
 * Builds the meshes for scenery, pickups and projectiles out of MeshBuilder's boxes, cylinders and
 * spheres. Each function fills a builder of its own and returns the built mesh, so no state passes
 * between them. Scenery such as crates, barrels and fences stands on y = 0, while the ground slab
 * and the building wall are centred on the origin, which matters when placing them. Irregular
 * details come from hash01, so the same arguments give the same mesh again.
 */
#include "content/art/props.h"

#include <cmath>

#include "content/art/mesh_builder.h"

namespace content::art {

using eng::Color;
using eng::Quaternion;
using eng::Vector3;

namespace {
// Small deterministic hash for variation that must not touch the game's random stream.
float hash01(unsigned a, unsigned b) {
    // Unsigned arithmetic wraps on overflow, which the mixing relies on. The low 16 bits divided
    // by 65535 give a value from 0 to 1, both ends included.
    unsigned h = a * 747796405u + b * 2891336453u + 12345u;
    h ^= h >> 16;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}
}  // namespace

MeshOut blockMesh(const Vector3& s, const Color& c) {
    MeshBuilder b("block");
    b.shadedBox({0, s.y * 0.5f, 0}, s, c);
    return b.build();
}

MeshOut rampMesh(const Vector3& s, const Color& c) {
    MeshBuilder b("ramp");
    b.wedge({0, s.y * 0.5f, 0}, s, c);
    // Cleats across the slope.
    int n = std::max(2, static_cast<int>(s.z / 0.8f));
    // Counting from 1 to n - 1 leaves the bottom and top edges free. A ramp 4.5 long gives n = 5
    // and so four cleats.
    for (int i = 1; i < n; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(n);
        // Follows the wedge's slope, from y = 0 at -z to the full height at +z; f = 0.5 is the
        // middle at half height.
        float z = -s.z * 0.5f + f * s.z, y = f * s.y;
        b.box({0, y + 0.02f, z}, {s.x * 0.95f, 0.05f, 0.08f}, shade(c, 0.7f));
    }
    return b.build();
}

MeshOut crateMesh(const Vector3& s, const Color& wood) {
    MeshBuilder b("crate");
    // Shrunk to 94% about the same centre so that the frame stands out. On a crate of side 1 the
    // planks end at 0.47 from the middle and the frame covers 0.42 to 0.5.
    b.shadedBox({0, s.y * 0.5f, 0}, s * 0.94f, wood);
    Color trim = shade(wood, 0.65f);
    float t = std::min(s.x, s.z) * 0.08f;
    // Frame edges.
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f}) b.box({sx * (s.x - t) * 0.5f, s.y * 0.5f, sz * (s.z - t) * 0.5f}, {t, s.y, t}, trim);
    for (float sy : {0.f, 1.f}) {
        // Gives t / 2 for the bottom rails and s.y - t / 2 for the top ones, both flush with the
        // crate's outer size.
        float y = sy * (s.y - t) + t * 0.5f;
        b.box({0, y, (s.z - t) * 0.5f}, {s.x, t, t}, trim);
        b.box({0, y, -(s.z - t) * 0.5f}, {s.x, t, t}, trim);
        b.box({(s.x - t) * 0.5f, y, 0}, {t, t, s.z}, trim);
        b.box({-(s.x - t) * 0.5f, y, 0}, {t, t, s.z}, trim);
    }
    // Diagonal brace on two faces.
    b.push({0, s.y * 0.5f, s.z * 0.5f}, Quaternion::euler(0, 0, 45));
    // Tilted by 45 degrees, a bar of 1.2 widths reaches across about 0.85 of the width, so on a
    // cube it stays within the outline.
    b.box({0, 0, 0}, {s.x * 1.2f, t, t * 0.5f}, trim);
    b.pop();
    b.push({0, s.y * 0.5f, -s.z * 0.5f}, Quaternion::euler(0, 0, -45));
    b.box({0, 0, 0}, {s.x * 1.2f, t, t * 0.5f}, trim);
    b.pop();
    return b.build();
}

MeshOut barrelMesh(float d, float h, const Color& c) {
    MeshBuilder b("barrel");
    b.cylinder({0, 0, 0}, d * 0.5f, d * 0.5f, h, 10, c);
    // The hoops are 4% wider than the barrel so that they show, and are centred on their height by
    // the 0.03, half of their 0.06.
    for (float f : {0.25f, 0.75f}) b.cylinder({0, h * f - 0.03f, 0}, d * 0.52f, d * 0.52f, 0.06f, 10, shade(c, 0.7f), false);
    return b.build();
}

MeshOut explosiveCanMesh() {
    MeshBuilder b("can");
    Color red = Color::hex(0xc0281e);
    b.cylinder({0, 0, 0}, 0.35f, 0.35f, 1.0f, 12, red);
    b.cylinder({0, 0.45f, 0}, 0.36f, 0.36f, 0.14f, 12, Color::hex(0xf2c200), false);  // hazard band
    b.cylinder({0, 1.0f, 0}, 0.12f, 0.10f, 0.08f, 6, Color::hex(0x333333));             // cap
    for (float f : {0.15f, 0.85f}) b.cylinder({0, f - 0.02f, 0}, 0.37f, 0.37f, 0.04f, 12, shade(red, 0.6f), false);
    return b.build();
}

MeshOut supplyCrateMesh() {
    MeshBuilder b("supply crate");
    Vector3 s{1.1f, 1.0f, 1.1f};
    b.shadedBox({0, s.y * 0.5f, 0}, s, Color::hex(0x5b6b3a));
    Color white = Color::hex(0xf4f4f0), green = Color::hex(0x2fbf4a);
    // Panel and cross are layered to keep their faces apart: the crate ends at 0.55, the white
    // panel at 0.57 and the green bars at 0.585.
    for (float sz : {-1.f, 1.f}) {
        b.box({0, 0.5f, sz * 0.56f}, {0.5f, 0.5f, 0.02f}, white);
        b.box({0, 0.5f, sz * 0.575f}, {0.36f, 0.1f, 0.02f}, green);
        b.box({0, 0.5f, sz * 0.575f}, {0.1f, 0.36f, 0.02f}, green);
    }
    b.box({0, 1.01f, 0}, {0.5f, 0.02f, 0.5f}, white);
    return b.build();
}

MeshOut sandbagsMesh(const Vector3& s, const Color& c) {
    MeshBuilder b("sandbags");
    int rows = std::max(1, static_cast<int>(s.y / 0.3f));
    float bagL = 0.8f;
    for (int r = 0; r < rows; ++r) {
        int n = std::max(1, static_cast<int>(s.x / bagL));
        // Every second row is shifted by half a bag, like bricks.
        float off = (r % 2) * bagL * 0.5f;
        for (int i = 0; i < n; ++i) {
            float x = -s.x * 0.5f + bagL * 0.5f + static_cast<float>(i) * bagL + off;
            // Drops the bag that the shift pushes over the end. On a wall 4 long the fifth bag of
            // a shifted row would be centred at 2.0, past the limit of 1.76, so that row has four.
            if (x > s.x * 0.5f - bagL * 0.3f) continue;
            float y = static_cast<float>(r) * (s.y / static_cast<float>(rows)) + s.y / static_cast<float>(rows) * 0.5f;
            // The vertical radius is 0.55 of a row, a little over half, so the rows overlap and
            // leave no gap between them.
            b.sphere({x, y, 0}, {bagL * 0.5f, s.y / static_cast<float>(rows) * 0.55f, s.z * 0.5f}, 1,
                     shade(c, 0.9f + 0.2f * hash01(static_cast<unsigned>(r), static_cast<unsigned>(i))));
        }
    }
    return b.build();
}

MeshOut treeMesh(float crown, float h, const Color& foliage, const Color& trunk) {
    MeshBuilder b("tree");
    float trunkH = h * 0.35f;
    // The trunk goes 0.3 into the lowest cone, so no gap shows under the crown.
    b.cylinder({0, 0, 0}, crown * 0.09f, crown * 0.07f, trunkH + 0.3f, 6, trunk);
    // Three stacked cones: a low-poly pine/palm silhouette.
    float y = trunkH;
    float r = crown * 0.5f;
    for (int i = 0; i < 3; ++i) {
        float ch = (h - trunkH) * (i == 2 ? 0.5f : 0.42f);
        b.cylinder({0, y, 0}, r, 0.0f, ch, 7, shade(foliage, 0.9f + 0.1f * static_cast<float>(i)));
        // Each cone starts 55% of the way up the one before it and so overlaps it. The tip of the
        // third comes to about 0.975 of h, so a tree of height 10 reaches 9.75.
        y += ch * 0.55f;
        r *= 0.72f;
    }
    return b.build();
}

MeshOut rockMesh(const Vector3& s, const Color& c, unsigned seed) {
    MeshBuilder b("rock");
    // Centred at 0.45 of the height with a radius of 0.55, so a tenth of the height sinks below y
    // = 0 and the rock looks bedded in.
    b.sphere({0, s.y * 0.45f, 0}, {s.x * 0.5f, s.y * 0.55f, s.z * 0.5f}, 1, c);
    // The seed just slides this second lump along x, by up to a tenth of the width either way.
    b.sphere({s.x * 0.2f * (hash01(seed, 1) - 0.5f), s.y * 0.75f, s.z * 0.15f}, {s.x * 0.3f, s.y * 0.3f, s.z * 0.3f}, 0,
             shade(c, 1.1f));
    return b.build();
}

MeshOut groundMesh(const Vector3& s, const Color& c, float tile, unsigned seed) {
    MeshBuilder b("ground");
    // The top in square tiles of slightly different shades, so distance and
    // movement read on an open floor; a few tiles darker or lighter still.
    tile = std::max(tile, 0.5f);
    int nx = std::max(1, static_cast<int>(std::ceil(s.x / tile))), nz = std::max(1, static_cast<int>(std::ceil(s.z / tile)));
    float y = s.y * 0.5f;
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) {
            // The last tile is cut at the edge: a side of 10 with tiles of 4 gets three, the last
            // one 2 wide.
            float x0 = -s.x * 0.5f + static_cast<float>(ix) * tile, x1 = std::min(x0 + tile, s.x * 0.5f);
            float z0 = -s.z * 0.5f + static_cast<float>(iz) * tile, z1 = std::min(z0 + tile, s.z * 0.5f);
            unsigned k = static_cast<unsigned>(ix * 7919 + iz * 104729);
            // The base shade lies between 0.965 and 1.015. The second draw uses the same key with
            // another number, so which tiles become patches does not follow from their base shade.
            float f = 0.965f + 0.05f * hash01(seed + k, 3);
            float patch = hash01(seed + k, 5);
            if (patch > 0.93f)
                f *= 0.92f;
            else if (patch < 0.05f)
                f *= 1.04f;
            b.polygon({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, {0, 0, 0}, shade(c, f));
        }
    // Sides and bottom (seen only over the boundary).
    b.polygon({{-s.x * 0.5f, -y, -s.z * 0.5f}, {s.x * 0.5f, -y, -s.z * 0.5f}, {s.x * 0.5f, -y, s.z * 0.5f}, {-s.x * 0.5f, -y, s.z * 0.5f}},
              {0, 0, 0}, shade(c, 0.6f));
    for (int side = 0; side < 4; ++side) {
        float sx = side == 0 ? 1.f : side == 1 ? -1.f : 0.f, sz = side == 2 ? 1.f : side == 3 ? -1.f : 0.f;
        // n is the side's outward direction and u runs along the side, a quarter turn from it: for
        // n = (1, 0, 0), u = (0, 0, -1). That is why the half length below comes from the other
        // dimension.
        Vector3 n{sx, 0, sz}, u{sz, 0, -sx};
        Vector3 c0{sx * s.x * 0.5f, 0, sz * s.z * 0.5f};
        float half = sx != 0 ? s.z * 0.5f : s.x * 0.5f;
        b.quadFacing(c0 - u * half + Vector3{0, -y, 0}, c0 + u * half + Vector3{0, -y, 0}, c0 + u * half + Vector3{0, y, 0},
                     c0 - u * half + Vector3{0, y, 0}, n, shade(c, 0.8f));
    }
    return b.build();
}

void buildingWall(const Vector3& s, const Color& c, const Color& glass, const Color& lightColor, unsigned seed,
                  MeshOut& wall, MeshOut& lit) {
    // Two builders, because lit panes go into a mesh of their own that can be drawn differently
    // from the wall. Frames and dark panes stay with the wall.
    MeshBuilder b("building wall");
    MeshBuilder g("lit windows");
    b.shadedBox({0, 0, 0}, s, c);
    // A darker plinth along the foot of the wall.
    float plinth = std::min(0.35f, s.y * 0.15f);
    bool alongX = s.x >= s.z;
    float length = alongX ? s.x : s.z, thick = alongX ? s.z : s.x;
    Vector3 base{0, -s.y * 0.5f + plinth * 0.5f, 0};
    b.shadedBox(base, alongX ? Vector3{s.x + 0.02f, plinth, s.z + 0.04f} : Vector3{s.x + 0.04f, plinth, s.z + 0.02f},
                shade(c, 0.78f));
    // Windows on both faces: a row per storey (3 m) where the wall is whole
    // (segments beside doors and lintels above them are too short).
    const float w = 1.0f, h = 0.9f, spacing = 2.6f, margin = 0.7f;
    // Windows of width w need a gap after each but the last, so one gap (spacing - w) is added
    // before dividing. A wall of length 10 gives (10 - 1.4 + 1.6) / 2.6 = 3.9, so three windows;
    // below 2.4 there is no room for one.
    int count = static_cast<int>((length - 2 * margin + spacing - w) / spacing);
    if (s.y >= 2.4f && count > 0) {
        // Centres the row on the wall: three windows sit at -2.6, 0 and 2.6.
        float first = -(static_cast<float>(count - 1) * spacing) * 0.5f;
        // A storey's row is added only if 0.3 of wall remains above the panes. At height 6 the
        // rows end at 2.25 and 5.25 above the foot, under the limit of 5.7; a third would end at
        // 8.25.
        for (int storey = 0; -s.y * 0.5f + 1.35f + 3.0f * static_cast<float>(storey) + h <= s.y * 0.5f - 0.3f; ++storey) {
            float y = -s.y * 0.5f + 1.35f + 3.0f * static_cast<float>(storey) + h * 0.5f;
            for (int i = 0; i < count; ++i) {
                float along = first + static_cast<float>(i) * spacing;
                for (float side : {-1.0f, 1.0f}) {
                    // Frame and pane share this centre, and the pane is 0.01 thicker, so it stands
                    // 0.005 in front of the frame and is not hidden by it.
                    float out = side * (thick * 0.5f + 0.015f);
                    Vector3 ctr = alongX ? Vector3{along, y, out} : Vector3{out, y, along};
                    Vector3 frame = alongX ? Vector3{w + 0.16f, h + 0.16f, 0.02f} : Vector3{0.02f, h + 0.16f, w + 0.16f};
                    Vector3 pane = alongX ? Vector3{w, h, 0.03f} : Vector3{0.03f, h, w};
                    b.box(ctr, frame, shade(c, 1.15f));
                    // The side is part of the key, so the two faces of the wall have their own
                    // pattern of lit windows.
                    unsigned k = seed * 131u + static_cast<unsigned>(storey * 37 + i * 7) + (side > 0 ? 3u : 0u);
                    bool on = hash01(k, 11) < 0.35f;
                    (on ? g : b).box(ctr, pane, on ? lightColor : glass);
                }
            }
        }
    }
    wall = b.build();
    // `lit` is null when no window is lit, which includes walls too small for windows, so callers
    // must check it before use.
    lit = g.mesh().positions.empty() ? nullptr : g.build();
}

MeshOut fenceMesh(float length, float h, const Color& c) {
    MeshBuilder b("fence");
    // At least two posts, which also keeps posts - 1 from being 0 in the division below. A fence
    // 10 long gets six posts, 2 apart.
    int posts = std::max(2, static_cast<int>(length / 2.0f) + 1);
    for (int i = 0; i < posts; ++i) {
        float z = -length * 0.5f + length * static_cast<float>(i) / static_cast<float>(posts - 1);
        b.box({0, h * 0.5f, z}, {0.12f, h, 0.12f}, shade(c, 0.8f));
    }
    for (float f : {0.35f, 0.8f}) b.box({0, h * f, 0}, {0.06f, 0.12f, length}, c);
    return b.build();
}

MeshOut containerMesh(const Vector3& s, const Color& c) {
    MeshBuilder b("container");
    b.shadedBox({0, s.y * 0.5f, 0}, s, c);
    // Corrugation ribs along the long sides, door bars at one end.
    int ribs = static_cast<int>(s.x / 0.5f);
    // Skips both ends so that no rib lands on a corner: a container 6 long gets eleven ribs on
    // each side.
    for (int i = 1; i < ribs; ++i) {
        float x = -s.x * 0.5f + static_cast<float>(i) * s.x / static_cast<float>(ribs);
        for (float sz : {-1.f, 1.f}) b.box({x, s.y * 0.5f, sz * s.z * 0.5f}, {0.08f, s.y * 0.9f, 0.04f}, shade(c, 0.8f));
    }
    for (float z : {-0.3f, 0.3f}) b.box({s.x * 0.5f + 0.02f, s.y * 0.5f, z * s.z}, {0.04f, s.y * 0.85f, 0.06f}, Color::hex(0x444444));
    return b.build();
}

MeshOut tankMesh(float d, float h, const Color& c) {
    MeshBuilder b("tank");
    b.cylinder({0, 0, 0}, d * 0.5f, d * 0.5f, h, 14, c);
    // The roof is a low cone cut off at a fifth of the tank's radius; it adds 0.15 d on top of h.
    b.cylinder({0, h, 0}, d * 0.5f, d * 0.1f, d * 0.15f, 14, shade(c, 1.05f));
    b.cylinder({0, h * 0.5f, 0}, d * 0.51f, d * 0.51f, 0.15f, 14, shade(c, 0.7f), false);
    // Ladder.
    b.box({d * 0.52f, h * 0.5f, 0}, {0.05f, h, 0.5f}, Color::hex(0x3a3a3a));
    return b.build();
}

MeshOut lampMesh(float h, const Color& pole, const Color& light) {
    MeshBuilder b("lamp");
    b.cylinder({0, 0, 0}, 0.12f, 0.08f, h, 6, pole);
    b.box({0.5f, h, 0}, {1.2f, 0.12f, 0.2f}, pole);
    (void)light;  // the bulb is its own mesh (lampBulbMesh), drawn unlit
    return b.build();
}

MeshOut lampBulbMesh(float h, const Color& light) {
    MeshBuilder b("lamp bulb");
    // The top of the bulb, h - 0.06, meets the underside of the arm in lampMesh, so both meshes
    // must be built with the same h.
    b.box({1.0f, h - 0.12f, 0}, {0.4f, 0.12f, 0.3f}, light);
    return b.build();
}

MeshOut wallMesh(const Vector3& s, const Color& c) {
    MeshBuilder b("wall");
    b.shadedBox({0, s.y * 0.5f, 0}, s, c);
    float base = std::min(0.4f, s.y * 0.2f);
    // The foot of the wall stands out by 0.02 on every side, so its faces do not coincide with the
    // wall's.
    b.shadedBox({0, base * 0.5f, 0}, {s.x + 0.04f, base, s.z + 0.04f}, shade(c, 0.75f));
    return b.build();
}

MeshOut coinMesh() {
    MeshBuilder b("coin");
    // Standing coin (faces along z) so the spin reads.
    b.push({0, 0, 0}, Quaternion::euler(90, 0, 0));
    b.cylinder({0, -0.04f, 0}, 0.3f, 0.3f, 0.08f, 12, Color::hex(0xf5c518));
    b.cylinder({0, 0.04f, 0}, 0.2f, 0.2f, 0.01f, 12, Color::hex(0xffe066), false);
    b.pop();
    return b.build();
}

MeshOut ammoBoxMesh() {
    MeshBuilder b("ammo");
    b.shadedBox({0, 0.18f, 0}, {0.6f, 0.36f, 0.35f}, Color::hex(0x4d5a2a));
    b.box({0, 0.38f, 0}, {0.25f, 0.05f, 0.06f}, Color::hex(0x222222));
    b.box({0, 0.18f, 0.18f}, {0.3f, 0.1f, 0.01f}, Color::hex(0xf2c200));
    return b.build();
}

MeshOut medkitMesh() {
    MeshBuilder b("medkit");
    b.shadedBox({0, 0.2f, 0}, {0.55f, 0.4f, 0.3f}, Color::hex(0xf2f2f2));
    for (float sz : {-1.f, 1.f}) {
        // Both bars of the cross lie at the same depth; sharing one colour, their overlap does not
        // show.
        b.box({0, 0.2f, sz * 0.155f}, {0.3f, 0.09f, 0.01f}, Color::hex(0xd21e1e));
        b.box({0, 0.2f, sz * 0.155f}, {0.09f, 0.3f, 0.01f}, Color::hex(0xd21e1e));
    }
    return b.build();
}

MeshOut gunPickupMesh() {
    MeshBuilder b("gun pickup");
    Color metal = Color::hex(0x2b2d30), gold = Color::hex(0xd4a017);
    // Lies along x with the barrel towards +x, unlike the models of buildWeapon, which point along
    // +z.
    b.box({0, 0.15f, 0}, {1.0f, 0.14f, 0.1f}, metal);
    b.box({0.6f, 0.17f, 0}, {0.5f, 0.06f, 0.06f}, metal);
    b.box({-0.2f, 0.0f, 0}, {0.12f, 0.25f, 0.08f}, gold);
    b.box({-0.6f, 0.1f, 0}, {0.3f, 0.18f, 0.08f}, gold);
    return b.build();
}

MeshOut buffOrbMesh(const Color& c) {
    MeshBuilder b("orb");
    b.sphere({0, 0.3f, 0}, {0.3f, 0.3f, 0.3f}, 1, c);
    b.cylinder({0, 0, 0}, 0.35f, 0.35f, 0.03f, 10, shade(c, 0.6f));
    return b.build();
}

MeshOut missileMesh(const Color& c) {
    MeshBuilder b("missile");
    b.sphere({0, 0, 0}, {0.22f, 0.2f, 0.25f}, 1, c);
    b.sphere({0.1f, 0.08f, 0.05f}, {0.1f, 0.1f, 0.1f}, 0, shade(c, 1.3f));
    return b.build();
}

MeshOut rocketMesh() {
    MeshBuilder b("rocket");
    // Points along +z.
    b.push({0, 0, 0}, Quaternion::euler(90, 0, 0));
    // Body from -0.35 to 0.15 and nose from 0.15 to 0.35, so the rocket is centred on the origin;
    // the radii match where they meet.
    b.cylinder({0, -0.35f, 0}, 0.06f, 0.06f, 0.5f, 8, Color::hex(0x5a6a3a));
    b.cylinder({0, 0.15f, 0}, 0.06f, 0.0f, 0.2f, 8, Color::hex(0x8a2a1a));
    for (int i = 0; i < 4; ++i) {
        // Nested inside the turn above: the fin is first turned about y, still the rocket's long
        // axis at that point, and then laid along z with the rest. Each fin needs its own pop, or
        // the next would start from its angle.
        b.push({0, -0.3f, 0}, Quaternion::euler(0, static_cast<float>(i) * 90.0f, 0));
        b.box({0.09f, 0, 0}, {0.1f, 0.12f, 0.01f}, Color::hex(0x333333));
        b.pop();
    }
    b.pop();
    return b.build();
}

MeshOut shadowDiscMesh(float radius) {
    MeshBuilder b("shadow");
    std::vector<Vector3> pts;
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * 2 * eng::mathf::kPi / 12;
        pts.push_back({std::cos(a) * radius, 0, std::sin(a) * radius});
    }
    // The hint below the disc makes it face up. Its transparency is in the vertex colour's alpha,
    // so it takes a blending material to show.
    b.polygon(pts, {0, -1, 0}, Color{0, 0, 0, 0.45f});
    return b.build();
}

}  // namespace content::art
