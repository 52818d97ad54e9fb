/*
 * Turns a map layout into scene objects: holders for the pieces, solids with colliders and
 * navigation marks, then sun, sky and spawn markers. Collision comes from mapSolids(), while props
 * such as trees and crates get a separate look on their holder. Meshes pass through a supply that
 * hands back those of the map's previous build by position alone. The sequence of supply calls
 * must therefore depend on nothing but the layout.
 */
#include "content/maps/map_scene.h"

#include <cstdio>

#include "content/art/mesh_builder.h"
#include "content/art/props.h"
#include "content/attach.h"
#include "content/maps/map_solids.h"
#include "engine/core/scene_object.h"
#include "kit/kit_layers.h"

namespace content::maps {

using eng::Color;
using eng::Quaternion;
using eng::SceneObject;
using eng::Vector3;

namespace {

// The meshes of one build of a map: made, or taken in the same order from the
// ones the map's last build made (a layout makes the same meshes every time;
// nothing changes a map's mesh once it is attached).
class MeshSupply {
  public:
    // For a layout without a kept list the pointer is null: meshes are then made each time and
    // none are recorded.
    explicit MeshSupply(const MapLayout& m) : kept_(keptMapMeshes(m)) {}
    // At the end of a whole build: the next one takes its meshes in order.
    void keep() {
        // Fills the list only when it is empty, so a build that took its meshes from it leaves it
        // alone. Calling this before the build is complete would store a short list that is never
        // extended, because meshes made past its end are not recorded.
        if (kept_ && kept_->empty()) *kept_ = std::move(made_);
    }
    // Nothing checks that a kept mesh fits the request, so a call that is skipped or added on one
    // build would shift all later meshes. A null result is recorded too and holds its place.
    template <class Make>
    std::shared_ptr<eng::Mesh> operator()(Make&& make) {
        if (kept_ && next_ < kept_->size()) return (*kept_)[next_++];
        std::shared_ptr<eng::Mesh> mesh = make();
        if (kept_ && kept_->empty()) made_.push_back(mesh);
        return mesh;
    }

  private:
    std::vector<std::shared_ptr<eng::Mesh>>* kept_;
    // New meshes wait here until keep(). Put straight into the kept list, the first one would be
    // handed out again by the second call, since next_ is still 0.
    std::vector<std::shared_ptr<eng::Mesh>> made_;
    size_t next_ = 0;
};

std::string numbered(const char* prefix, size_t i) {
    char buf[32];
    // Pads to two digits: prefix "p" with 3 gives "p03", while 100 keeps its three digits. Text
    // beyond 31 characters is cut off.
    std::snprintf(buf, sizeof buf, "%s%02zu", prefix, i);
    return buf;
}

// Pieces whose look is a prop mesh rather than their collision block.
bool hasPropLook(PieceKind k) {
    switch (k) {
        case PieceKind::Crate:
        case PieceKind::Barrel:
        case PieceKind::Sandbags:
        case PieceKind::Tree:
        case PieceKind::Rock:
        case PieceKind::Fence:
        case PieceKind::Container:
        case PieceKind::Tank:
        case PieceKind::Lamp:
            return true;
        // Boxes, platforms, ramps, buildings and walls are drawn from their solids instead.
        default:
            return false;
    }
}

std::shared_ptr<eng::Mesh> propLook(const MapLayout& m, const Piece& p, size_t index) {
    // The general colour: the piece's own, else the palette's wall colour, else grey. Several
    // kinds below prefer a palette key of their own when the piece names no colour, and come back
    // to this one if that key is absent.
    Color c = m.color(p.color, m.color("wall", Color::hex(0x999999)));
    switch (p.kind) {
        case PieceKind::Crate: return art::crateMesh(p.size, m.color(p.color.empty() ? "crate" : p.color, c));
        case PieceKind::Barrel: return art::barrelMesh(p.size.x, p.size.y, c);
        case PieceKind::Sandbags: return art::sandbagsMesh(p.size, m.color(p.color.empty() ? "sandbags" : p.color, c));
        case PieceKind::Tree:
            return art::treeMesh(p.size.x, p.size.y, m.color(p.color.empty() ? "foliage" : p.color, c),
                                 m.color("trunk", Color::hex(0x6b4f30)));
        case PieceKind::Rock: return art::rockMesh(p.size, m.color(p.color.empty() ? "rock" : p.color, c), static_cast<unsigned>(index));
        case PieceKind::Container: return art::containerMesh(p.size, c);
        case PieceKind::Tank: return art::tankMesh(p.size.x, p.size.y, c);
        case PieceKind::Lamp: return art::lampMesh(p.size.y, c, m.color("light", Color::hex(0xffe9a8)));
        case PieceKind::Fence: {
            // Length is measured on the ground and height capped at 1.3 m, as mapSolids() does, so
            // the look matches the collision block.
            Vector3 d = p.to - p.pos;
            d.y = 0;
            return art::fenceMesh(d.magnitude(), std::min(p.size.y, 1.3f), m.color(p.color.empty() ? "fence" : p.color, c));
        }
        default: return nullptr;
    }
}

// The mesh is built around the origin with the size in its vertices; the object is placed at the
// solid's centre and needs no scaling.
std::shared_ptr<eng::Mesh> solidMesh(const Solid& s) {
    if (s.shape == Solid::Shape::Ramp) {
        art::MeshBuilder b("ramp");
        b.wedge({0, 0, 0}, s.size, s.color);
        return b.build();
    }
    art::MeshBuilder b(s.name);
    b.shadedBox({0, 0, 0}, s.size, s.color);
    return b.build();
}

// The bulb of a light post: drawn unlit, and at night a point light under it.
void addLampLight(const MapLayout& m, const Piece& p, SceneObject* holder, MeshSupply& supply) {
    SceneObject* bulb = SceneObject::create("Bulb", holder);
    Color light = m.color("light", Color::hex(0xffe9a8));
    // The bulb mesh is requested by day as well as by night; only the light object depends on the
    // sky.
    attachMapMesh(bulb, supply([&] { return art::lampBulbMesh(p.size.y, light); }), m.id, true);
    if (m.sky.night) {
        SceneObject* glow = SceneObject::create("Light", holder);
        // On a 4 m post the light sits 3.4 m up and 1 m to the side along the holder's x axis.
        glow->transform().setLocalPosition({1.0f, p.size.y - 0.6f, 0});
        attachPointLight(glow, light, 1.6f, 14.0f);
    }
}

}  // namespace

SceneObject* buildMarkerTree(const MapLayout& m, SceneObject* parent) {
    SceneObject* editor = SceneObject::create("Editor", parent);
    SceneObject* born = SceneObject::create("BornPoint", editor);
    SceneObject* players = SceneObject::create("Player", born);
    SceneObject* enemies = SceneObject::create("Enemy", born);
    SceneObject* cans = SceneObject::create("Can", born);
    SceneObject* crates = SceneObject::create("Crate", born);
    // Sets a world pose, so layout coordinates hold whatever parent the marker tree is given.
    auto place = [](SceneObject* o, const Vector3& p, float yaw) {
        o->transform().setPosition(p);
        o->transform().setRotation(Quaternion::euler(0, yaw, 0));
    };
    for (size_t i = 0; i < m.players.size(); ++i)
        place(SceneObject::create(numbered("PlayerPoint", i), players), m.players[i].pos, m.players[i].yaw);
    for (size_t i = 0; i < m.enemies.size(); ++i) {
        const EnemyMarker& e = m.enemies[i];
        SceneObject* marker = SceneObject::create(numbered("EnemyPoint", i), enemies);
        place(marker, e.pos, e.yaw);
        SceneObject* spawn = SceneObject::create("Enemy", marker);
        spawn->transform().setLocalPosition({0, 0, 0});
        SceneObject* patrols = SceneObject::create("patrols", marker);
        patrols->transform().setLocalPosition({0, 0, 0});
        // Waypoints are world positions, so they use setPosition(); as local positions they would
        // be shifted and turned by the marker's own pose.
        for (size_t k = 0; k < e.patrols.size(); ++k)
            SceneObject::create(numbered("p", k), patrols)->transform().setPosition(e.patrols[k]);
    }
    for (size_t i = 0; i < m.cans.size(); ++i)
        place(SceneObject::create(numbered("CanPoint", i), cans), m.cans[i].pos, m.cans[i].yaw);
    for (size_t i = 0; i < m.crates.size(); ++i)
        place(SceneObject::create(numbered("CratePoint", i), crates), m.crates[i].pos, m.crates[i].yaw);
    return editor;
}

MapSceneObjects buildMapScene(const MapLayout& m) {
    MeshSupply supply(m);
    MapSceneObjects out;
    out.map = SceneObject::create("Map");
    SceneObject* boundary = SceneObject::create("Boundary", out.map);
    SceneObject* scenery = SceneObject::create("Scenery", out.map);
    std::vector<Solid> solids = mapSolids(m);
    // One holder per piece, in authoring order.
    std::vector<SceneObject*> holders(m.pieces.size(), nullptr);
    for (size_t i = 0; i < m.pieces.size(); ++i) {
        const Piece& p = m.pieces[i];
        std::string name(pieceKindName(p.kind));
        name[0] = static_cast<char>(std::toupper(name[0]));
        SceneObject* h = SceneObject::create(numbered(name.c_str(), i), scenery);
        h->transform().setPosition(p.pos);
        h->transform().setRotation(Quaternion::euler(0, p.yaw, 0));
        if (hasPropLook(p.kind)) {
            if (p.kind == PieceKind::Fence || p.kind == PieceKind::Wall) {
                // A fence is authored by its two ends, so its holder moves to the middle and turns
                // local +z along the run: from (0, 0, 0) to (4, 0, 0) gives centre (2, 0, 0) and
                // yaw 90.
                Vector3 d = p.to - p.pos;
                h->transform().setPosition((p.pos + p.to) * 0.5f);
                h->transform().setRotation(Quaternion::euler(0, std::atan2(d.x, d.z) * eng::mathf::kRad2Deg, 0));
            }
            attachMapMesh(h, supply([&] { return propLook(m, p, i); }), m.id);
            if (p.kind == PieceKind::Lamp) addLampLight(m, p, h, supply);
        }
        holders[i] = h;
    }
    // Consecutive building walls take consecutive seeds from here: variant 2 starts at 2000. The
    // count goes on whether meshes are made or reused.
    int windowSeed = m.variant * 1000;
    for (const Solid& s : solids) {
        // Solids with a negative piece index belong to the map itself: the ground goes under
        // "Map", the perimeter under "Boundary".
        SceneObject* parent = s.piece >= 0 ? holders[s.piece] : (s.name == "Ground" ? out.map : boundary);
        SceneObject* o = SceneObject::create(s.piece >= 0 && hasPropLook(m.pieces[s.piece].kind) ? "Collision" : s.name, parent);
        o->setLayer(kit::layers::Default);
        o->setTag(s.walkable ? "terrain" : "Untagged");
        o->transform().setPosition(s.center);
        o->transform().setRotation(s.rotation());
        // Requested for every solid, even where another mesh is drawn or none: ramps collide with
        // it and visible solids hand it to navigation.
        auto mesh = supply([&] { return solidMesh(s); });
        if (!s.visible) o->setLayer(kit::layers::IgnoreRaycast);  // keeps bodies in, lets shots and sight through
        bool buildingWall = s.piece >= 0 && m.pieces[s.piece].kind == PieceKind::Building &&
                            s.name.find("_Wall") != std::string::npos;
        if (s.name == "Ground") {
            // The ground draws this mesh, but navigation still gets the plain block above.
            attachMapMesh(o, supply([&] {
                              return art::groundMesh(s.size, s.color, 4.0f, static_cast<unsigned>(m.variant) * 31u + 7u);
                          }),
                          m.id);
        } else if (buildingWall) {
            art::MeshOut look, lit;
            // Daylight windows reflect the sky; at night a third of them are lit.
            Color glass = m.sky.night ? Color::hex(0x1c2430) : art::mix(Color::hex(0x3a4c5c), m.sky.top, 0.35f);
            Color light = m.sky.night ? m.color("light", Color::hex(0xffe9a8)) : glass;
            const unsigned seed = static_cast<unsigned>(windowSeed++);
            // One call makes both meshes. On a reuse the lambda does not run and `lit` stays null
            // at this point, which is why the next request must fetch it separately and in this
            // order.
            look = supply([&] {
                art::buildingWall(s.size, s.color, glass, light, seed, look, lit);
                return look;
            });
            lit = supply([&] { return lit; });  // made with the look
            attachMapMesh(o, look, m.id);
            if (lit) attachMapMesh(SceneObject::create("Windows", o), lit, m.id, m.sky.night);
        } else if (s.visible && !(s.piece >= 0 && hasPropLook(m.pieces[s.piece].kind)))
            attachMapMesh(o, mesh, m.id);
        // A box cannot slope, so a ramp collides with its wedge mesh.
        if (s.shape == Solid::Shape::Ramp)
            attachMeshCollider(o, mesh);
        else
            attachBox(o, s.size);
        // The invisible perimeter fences are kept out of the navigation input.
        if (s.visible) markNavigationSource(o, mesh, s.walkable);
    }
    // Sun and sky.
    out.sun = SceneObject::create("Directional Light");
    out.sun->transform().setRotation(Quaternion::euler(m.sky.sunEuler));
    attachSun(out.sun, m.sky);
    applySky(m.sky);
    out.editor = buildMarkerTree(m);
    // Comes last, once every mesh of this build has been requested.
    supply.keep();
    return out;
}

}  // namespace content::maps
