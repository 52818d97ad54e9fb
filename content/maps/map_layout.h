#pragma once
// A battle map as authored in assets/maps/*.json: arena size, palette, sky,
// the pieces of scenery and the spawn markers the battle code reads.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {
struct Mesh;
}

namespace content::maps {

enum class PieceKind {
    Box,        // plain solid block (walkable top)
    Platform,   // raised deck with a walkable top
    Ramp,       // wedge rising along its local +z
    Building,   // four walls with door gaps and a roof
    Wall,       // wall segment from `pos` to `to`
    Crate,      // scenery crate stack
    Barrel,     // scenery drum
    Sandbags,   // low curved cover
    Tree,
    Rock,
    Fence,      // thin, chest-high
    Container,  // shipping container
    Tank,       // round storage tank
    Lamp,       // light post (thin, no cover)
};

// Sides of a building: north is +z, east +x, south -z, west -x.
enum class Side { North = 0, East = 1, South = 2, West = 3 };

struct Door {
    Side side = Side::South;
    float offset = 0;  // along the wall from its middle
    float width = 2.2f;
    float height = 2.5f;
};

struct Piece {
    PieceKind kind = PieceKind::Box;
    eng::Vector3 pos;   // centre of the footprint at its base (y = bottom)
    eng::Vector3 size{1, 1, 1};
    float yaw = 0;      // degrees about y
    eng::Vector3 to;    // walls and fences: end point
    std::string color;  // palette key or "#rrggbb"
    std::string roofColor;
    std::vector<Door> doors;
    bool roof = true;
};

struct Sky {
    eng::Color top = eng::Color::hex(0x4a7fc0);
    eng::Color horizon = eng::Color::hex(0xc9dcef);
    eng::Color ground = eng::Color::hex(0x807060);
    eng::Color fog = eng::Color::hex(0xc9dcef);
    float fogStart = 40;
    float fogEnd = 160;
    eng::Color sunColor = eng::Color::hex(0xfff2dc);
    eng::Vector3 sunEuler{50, -30, 0};
    float sunIntensity = 1.0f;
    eng::Color ambient = eng::Color::hex(0x6c7480);
    bool night = false;
};

struct Marker {
    eng::Vector3 pos;
    float yaw = 0;
};

struct EnemyMarker {
    eng::Vector3 pos;
    float yaw = 0;
    std::vector<eng::Vector3> patrols;
};

struct MapLayout {
    std::string id;
    std::string title;
    int variant = 0;
    float sizeX = 80;
    float sizeZ = 80;
    float boundaryHeight = 5;
    std::map<std::string, eng::Color> palette;
    Sky sky;
    std::vector<Piece> pieces;
    std::vector<Marker> players;
    std::vector<EnemyMarker> enemies;
    std::vector<Marker> cans;
    std::vector<Marker> crates;

    // A palette key or "#rrggbb"; `fallback` when neither.
    eng::Color color(const std::string& keyOrHex, const eng::Color& fallback) const;
};

// Parses a layout. On malformed input: logs an error naming `source` and
// returns nullopt. Unknown piece kinds are skipped with a warning.
std::optional<MapLayout> parseMapLayout(std::string_view json, const std::string& source);

// assets/maps/map_<variant>.json under the packaged data folder.
std::string mapFilePath(int variant);

// The layout of a battle variant 0-5, read once and cached. A missing or
// broken file logs an error and gives a small walled fallback arena with
// enough markers, so a battle scene always loads.
const MapLayout& mapLayout(int variant);
// Forgets cached layouts (tests that swap the data folder).
void clearMapCache();
// The meshes built from a cached layout, in the order its scene made them,
// kept beside it for the map's next load (a restart builds the same meshes
// from the same layout). Null for a layout mapLayout() did not give. Only the
// last map asking keeps its meshes: the others' are let go.
std::vector<std::shared_ptr<eng::Mesh>>* keptMapMeshes(const MapLayout& layout);
// The fallback arena (also what the tests compare against).
MapLayout fallbackLayout(int variant);

std::string_view pieceKindName(PieceKind k);
std::optional<PieceKind> pieceKindFromName(std::string_view name);

}  // namespace content::maps
