/*
 * Turns map JSON into MapLayout values and caches one layout per variant, together with the meshes
 * kept for it. mapLayout() looks in the cache first, otherwise reads the file, parses it and
 * stores the result, falling back to a built-in arena when reading or parsing fails. The small
 * readers at the top throw on a wrong type, and parseMapLayout() catches that in one place, so a
 * half-read layout never gets out. keptMapMeshes() works on the same cache entry and therefore
 * needs the very object mapLayout() returned.
 */
#include "content/maps/map_layout.h"

#include <array>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/json_record.h"

#include "content/art/mesh_builder.h"
#include "engine/core/app.h"
#include "engine/core/files.h"
#include "engine/core/log.h"

namespace content::maps {

using eng::Color;
using eng::Vector3;
using nlohmann::json;

namespace {

// Used for lookups in both directions, so names must stay unique. Keep the count equal to the
// rows: a larger count would add entries with an empty name, which an empty "kind" would then
// match.
constexpr std::array<std::pair<PieceKind, std::string_view>, 14> kKindNames{{
    {PieceKind::Box, "box"},
    {PieceKind::Platform, "platform"},
    {PieceKind::Ramp, "ramp"},
    {PieceKind::Building, "building"},
    {PieceKind::Wall, "wall"},
    {PieceKind::Crate, "crate"},
    {PieceKind::Barrel, "barrel"},
    {PieceKind::Sandbags, "sandbags"},
    {PieceKind::Tree, "tree"},
    {PieceKind::Rock, "rock"},
    {PieceKind::Fence, "fence"},
    {PieceKind::Container, "container"},
    {PieceKind::Tank, "tank"},
    {PieceKind::Lamp, "lamp"},
}};

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Reads [x, y, z] (or [x, z] with y = 0); throws on anything else.
Vector3 vec3(const json& j) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 2)) throw std::runtime_error("expected [x, y, z]");
    for (const auto& e : j)
        if (!e.is_number()) throw std::runtime_error("expected numbers in a vector");
    Vector3 v = j.size() == 3 ? Vector3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}
                              : Vector3{j[0].get<float>(), 0.0f, j[1].get<float>()};
    // Checked after narrowing to float, because a value such as 1e300 is finite as a double but
    // does not fit a float.
    if (!finite(v)) throw std::runtime_error("vector is not finite");
    return v;
}

// The fallback applies only when the key is absent. A key that is present with another type, null
// included, throws and so rejects the whole map.
float num(const json& j, const char* key, float fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) throw std::runtime_error(std::string("'") + key + "' must be a number");
    float v = it->get<float>();
    if (!std::isfinite(v)) throw std::runtime_error(std::string("'") + key + "' is not finite");
    return v;
}

std::string str(const json& j, const char* key, const std::string& fallback = {}) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_string()) throw std::runtime_error(std::string("'") + key + "' must be text");
    return it->get<std::string>();
}

// The fallback serves twice: it is returned for a missing key, and handed to art::parseColor along
// with the text otherwise.
Color colour(const json& j, const char* key, const Color& fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_string()) throw std::runtime_error(std::string("'") + key + "' must be \"#rrggbb\"");
    return art::parseColor(it->get<std::string>(), fallback);
}

// Matching is case-sensitive, and an unknown side throws instead of picking one. The default for a
// door without a side comes from the caller.
Side sideFromName(const std::string& s) {
    if (s == "n" || s == "north") return Side::North;
    if (s == "e" || s == "east") return Side::East;
    if (s == "w" || s == "west") return Side::West;
    if (s == "s" || s == "south") return Side::South;
    throw std::runtime_error("unknown door side '" + s + "'");
}

// "pos" is required, since at() throws when it is missing; "yaw" defaults to 0.
Marker marker(const json& j) {
    if (!j.is_object()) throw std::runtime_error("a marker must be an object");
    return {vec3(j.at("pos")), num(j, "yaw", 0)};
}

}  // namespace

std::string_view pieceKindName(PieceKind k) {
    for (auto& [kind, name] : kKindNames)
        if (kind == k) return name;
    // Reached only for a kind that has no row in the table.
    return "box";
}

std::optional<PieceKind> pieceKindFromName(std::string_view name) {
    for (auto& [kind, n] : kKindNames)
        if (n == name) return kind;
    return std::nullopt;
}

Color MapLayout::color(const std::string& keyOrHex, const Color& fallback) const {
    // The palette is tried first, so an entry whose name looks like a hex colour wins over the
    // colour itself.
    if (auto it = palette.find(keyOrHex); it != palette.end()) return it->second;
    return art::parseColor(keyOrHex, fallback);
}

std::optional<MapLayout> parseMapLayout(std::string_view text, const std::string& source) {
    json j;
    std::string why;
    if (!eng::json::parse(text, j, why) || !j.is_object()) {
        // The parser's message is empty when the text is valid JSON but its top level is, say, a
        // list, so that case gets its own wording.
        eng::log::error("error : ", source, " (", why.empty() ? "not a JSON object" : why, ")");
        return std::nullopt;
    }
    try {
        MapLayout m;
        m.id = str(j, "id", "map");
        m.title = str(j, "title", m.id);
        // The cast drops the fraction, so 2.9 becomes 2. For cached maps mapLayout() replaces this
        // value anyway.
        m.variant = static_cast<int>(num(j, "variant", 0));
        if (auto it = j.find("size"); it != j.end()) {
            if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
                throw std::runtime_error("'size' must be [x, z]");
            m.sizeX = (*it)[0].get<float>();
            m.sizeZ = (*it)[1].get<float>();
        }
        // Written as a negated range so that a NaN, which fails every comparison, is rejected too.
        if (!(m.sizeX >= 20 && m.sizeX <= 400 && m.sizeZ >= 20 && m.sizeZ <= 400))
            throw std::runtime_error("'size' out of range (20-400 m)");
        m.boundaryHeight = eng::mathf::clamp(num(j, "boundaryHeight", 5), 1.0f, 50.0f);
        if (auto it = j.find("palette"); it != j.end()) {
            if (!it->is_object()) throw std::runtime_error("'palette' must be an object");
            for (auto& [k, v] : it->items()) {
                if (!v.is_string()) throw std::runtime_error("palette colours must be \"#rrggbb\"");
                m.palette[k] = art::parseColor(v.get<std::string>(), Color::white());
            }
        }
        if (auto it = j.find("sky"); it != j.end()) {
            const json& s = *it;
            if (!s.is_object()) throw std::runtime_error("'sky' must be an object");
            Sky& k = m.sky;
            k.top = colour(s, "top", k.top);
            k.horizon = colour(s, "horizon", k.horizon);
            k.ground = colour(s, "ground", k.ground);
            k.fog = colour(s, "fog", k.fog);
            k.fogStart = num(s, "fogStart", k.fogStart);
            // Keeps the fog range at least 1 long: with fogStart 50 and fogEnd 30, the end becomes
            // 51. fogStart must be read before this line.
            k.fogEnd = std::max(k.fogStart + 1, num(s, "fogEnd", k.fogEnd));
            k.sunColor = colour(s, "sunColor", k.sunColor);
            // The contains() test is required: operator[] on a const json object must not be used
            // with a missing key.
            if (s.contains("sunEuler")) k.sunEuler = vec3(s["sunEuler"]);
            k.sunIntensity = num(s, "sunIntensity", k.sunIntensity);
            k.ambient = colour(s, "ambient", k.ambient);
            if (s.contains("night")) {
                if (!s["night"].is_boolean()) throw std::runtime_error("'night' must be true or false");
                k.night = s["night"].get<bool>();
            }
        }
        if (auto it = j.find("pieces"); it != j.end()) {
            if (!it->is_array()) throw std::runtime_error("'pieces' must be a list");
            for (const json& p : *it) {
                if (!p.is_object()) throw std::runtime_error("a piece must be an object");
                std::string kindName = str(p, "kind", "box");
                auto kind = pieceKindFromName(kindName);
                // The one mistake in a piece that costs just that piece; a bad value inside a
                // known kind throws and rejects the map.
                if (!kind) {
                    eng::log::warning(source, ": unknown piece kind '", kindName, "' skipped");
                    continue;
                }
                Piece piece;
                piece.kind = *kind;
                piece.pos = vec3(p.at("pos"));
                if (p.contains("size")) piece.size = vec3(p["size"]);
                // Raises each axis to at least 0.05, so no piece is flat or negative. A two-number
                // size [4, 2] reads as (4, 0, 2) and ends up as (4, 0.05, 2).
                piece.size = Vector3::max(piece.size, {0.05f, 0.05f, 0.05f});
                piece.yaw = num(p, "yaw", 0);
                if (p.contains("to")) piece.to = vec3(p["to"]);
                else piece.to = piece.pos;
                // Kept as text because it may be a palette name or a hex colour;
                // MapLayout::color() resolves either.
                piece.color = str(p, "color");
                piece.roofColor = str(p, "roofColor");
                if (p.contains("roof")) {
                    if (!p["roof"].is_boolean()) throw std::runtime_error("'roof' must be true or false");
                    piece.roof = p["roof"].get<bool>();
                }
                if (auto d = p.find("doors"); d != p.end()) {
                    if (!d->is_array()) throw std::runtime_error("'doors' must be a list");
                    for (const json& dj : *d) {
                        Door door;
                        door.side = sideFromName(str(dj, "side", "s"));
                        door.offset = num(dj, "offset", 0);
                        // A missing width takes the Door default, then both cases are clamped: 0.2
                        // becomes 0.8 and 25 becomes 10.
                        door.width = eng::mathf::clamp(num(dj, "width", door.width), 0.8f, 10.0f);
                        door.height = eng::mathf::clamp(num(dj, "height", door.height), 1.8f, 10.0f);
                        piece.doors.push_back(door);
                    }
                }
                m.pieces.push_back(std::move(piece));
            }
        }
        // Appends in file order and leaves the list empty when the key is absent.
        auto markers = [&](const char* key, std::vector<Marker>& out) {
            auto it = j.find(key);
            if (it == j.end()) return;
            if (!it->is_array()) throw std::runtime_error(std::string("'") + key + "' must be a list");
            for (const json& mj : *it) out.push_back(marker(mj));
        };
        markers("player", m.players);
        markers("can", m.cans);
        markers("crate", m.crates);
        if (auto it = j.find("enemy"); it != j.end()) {
            if (!it->is_array()) throw std::runtime_error("'enemy' must be a list");
            for (const json& ej : *it) {
                // Runs first because it also checks that the entry is an object, which the
                // "patrols" lookup below relies on.
                Marker base = marker(ej);
                EnemyMarker e{base.pos, base.yaw, {}};
                if (auto p = ej.find("patrols"); p != ej.end()) {
                    if (!p->is_array()) throw std::runtime_error("'patrols' must be a list of points");
                    for (const json& pt : *p) e.patrols.push_back(vec3(pt));
                }
                m.enemies.push_back(std::move(e));
            }
        }
        return m;
    } catch (const std::exception& e) {
        eng::log::error("error : ", source, " (", e.what(), ")");
        return std::nullopt;
    }
}

std::string mapFilePath(int variant) {
    return (eng::App::dataPath() / "maps" / ("map_" + std::to_string(variant) + ".json")).string();
}

namespace {
// One cache entry. The meshes start empty and are filled by callers through the pointer from
// keptMapMeshes().
struct Kept {
    MapLayout layout;
    std::vector<std::shared_ptr<eng::Mesh>> meshes;
};
std::map<int, Kept>& cache() {
    static std::map<int, Kept> c;
    return c;
}
}  // namespace

std::vector<std::shared_ptr<eng::Mesh>>* keptMapMeshes(const MapLayout& layout) {
    auto& c = cache();
    auto it = c.find(layout.variant);
    // Compares addresses, not contents: a copy of a cached layout, or one parsed separately, gets
    // nullptr even if its variant matches.
    if (it == c.end() || &it->second.layout != &layout) return nullptr;
    // Drops the other variants' meshes, so the cache holds meshes for one map at a time. Their
    // layouts stay, and a mesh still shared elsewhere lives on.
    for (auto& [variant, kept] : c)
        if (variant != layout.variant) kept.meshes.clear();
    return &it->second.meshes;
}

const MapLayout& mapLayout(int variant) {
    auto& c = cache();
    // The returned reference stays valid while other variants are added, because std::map does not
    // move its entries.
    if (auto it = c.find(variant); it != c.end()) return it->second.layout;
    std::string path = mapFilePath(variant);
    std::optional<MapLayout> layout;
    if (auto text = eng::files::readText(path)) {
        layout = parseMapLayout(*text, path);
    } else {
        eng::log::error("error : ", path);
    }
    if (!layout) {
        eng::log::warning("battle map ", variant, ": using the plain fallback arena");
        layout = fallbackLayout(variant);
    }
    // The requested number overrides the one in the file. keptMapMeshes() finds the entry by
    // layout.variant, so it must equal the cache key.
    layout->variant = variant;
    // A fallback is stored like any other layout, so a missing or broken file is not read again
    // until clearMapCache().
    return c.emplace(variant, Kept{std::move(*layout), {}}).first->second.layout;
}

// Ends the life of every reference from mapLayout() and every pointer from keptMapMeshes(); drop
// those before calling.
void clearMapCache() { cache().clear(); }

// Needs no file, so it works when nothing can be read. Everything is placed on circles around the
// centre, inside the 60 x 60 ground, which reaches 30 from the middle.
MapLayout fallbackLayout(int variant) {
    MapLayout m;
    m.id = "fallback";
    m.title = "Training Yard";
    m.variant = variant;
    m.sizeX = m.sizeZ = 60;
    m.palette = {{"ground", Color::hex(0x8a8f7a)}, {"wall", Color::hex(0xb0a890)}, {"boundary", Color::hex(0x6b6658)}};
    // A few blocks for cover in a ring, markers between them.
    for (int i = 0; i < 6; ++i) {
        // One block every 60 degrees at radius 12: for i = 1 the position is about (6, 0, 10.4)
        // with yaw 60.
        float a = static_cast<float>(i) * 60.0f * eng::mathf::kDeg2Rad;
        Piece p;
        p.kind = PieceKind::Box;
        p.pos = {std::cos(a) * 12, 0, std::sin(a) * 12};
        p.size = {3, 2, 1};
        p.yaw = static_cast<float>(i) * 60.0f;
        p.color = "wall";
        m.pieces.push_back(p);
    }
    m.players = {{{0, 0, -22}, 0}, {{0, 0, 22}, 180}};
    for (int i = 0; i < 16; ++i) {
        // Sixteen enemies 22.5 degrees apart; the half step puts the first at 11.25 degrees. Each
        // patrols between its spot at radius 20 and a point 4 further in.
        float a = (static_cast<float>(i) + 0.5f) * 22.5f * eng::mathf::kDeg2Rad;
        Vector3 p{std::cos(a) * 20, 0, std::sin(a) * 20};
        Vector3 q{std::cos(a) * 16, 0, std::sin(a) * 16};
        m.enemies.push_back({p, 0, {p, q}});
    }
    for (int i = 0; i < 4; ++i) {
        // Cans sit at 30, 120, 210 and 300 degrees on radius 7. Each crate is 0.8 radians, about
        // 46 degrees, further round on radius 8, so the two do not overlap.
        float a = (static_cast<float>(i) * 90.0f + 30.0f) * eng::mathf::kDeg2Rad;
        m.cans.push_back({{std::cos(a) * 7, 0, std::sin(a) * 7}, 0});
        m.crates.push_back({{std::cos(a + 0.8f) * 8, 0, std::sin(a + 0.8f) * 8}, 0});
    }
    return m;
}

}  // namespace content::maps
