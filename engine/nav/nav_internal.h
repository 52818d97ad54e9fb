#pragma once
// Navigation library objects behind the module's public types. Included by
// engine/nav sources only; never from a public header.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh_data.h"

namespace eng {
namespace nav_detail {

// Polygon flag every walkable polygon carries; the query filter includes it.
constexpr unsigned short kWalkFlag = 0x01;
// Longest polygon corridor of a path query.
constexpr int kMaxPathPolys = 1024;
// Search nodes of a mesh's query object.
constexpr int kQueryNodes = 4096;

struct NavMeshFree {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryFree {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdFree {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
using NavMeshHandle = std::unique_ptr<dtNavMesh, NavMeshFree>;
using QueryHandle = std::unique_ptr<dtNavMeshQuery, QueryFree>;
using CrowdHandle = std::unique_ptr<dtCrowd, CrowdFree>;

inline void toDt(const Vector3& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline Vector3 fromDt(const float* v) {
    return {v[0], v[1], v[2]};
}

// One tile's data as Detour lays it out, allocated with dtAlloc; owned here
// until a mesh takes it.
struct TileBlob {
    unsigned char* data = nullptr;
    int size = 0;
    int polys = 0;
    TileBlob() = default;
    TileBlob(const TileBlob&) = delete;
    TileBlob& operator=(const TileBlob&) = delete;
    TileBlob(TileBlob&& o) noexcept : data(o.data), size(o.size), polys(o.polys) { o.data = nullptr; }
    ~TileBlob();
};

// A mesh of `params` holding `tiles`, added in their order (the order fixes
// the polygon references and link lists, so the same tiles in the same order
// give the same mesh). Tiles without data are skipped; problems are appended
// to `messages`. An empty mesh of `region` when the mesh cannot be set up.
NavMeshDataPtr assembleMesh(const NavBuildSettings& settings, const Bounds& region, const dtNavMeshParams& params,
                            std::vector<TileBlob>& tiles, std::vector<std::string>& messages);
// A mesh with no polygons covering `region`.
NavMeshDataPtr emptyMesh(const NavBuildSettings& settings, const Bounds& region);

// A number no other mesh made in this process has (told apart even when one
// is made at the address of one gone).
std::uint64_t newMeshSerial();

}  // namespace nav_detail

struct NavMeshData::Impl {
    nav_detail::NavMeshHandle mesh;
    nav_detail::QueryHandle query;
    dtQueryFilter filter;
    NavBuildSettings settings;
    Bounds bounds;
    int tiles = 0;
    int polygons = 0;
    mutable std::optional<NavMeshTriangulation> triangulation;
    const std::uint64_t serial = nav_detail::newMeshSerial();

    // Nearest polygon to `p` within the settings' search extents (0 when none).
    // A mesh does not change once built, so the answers for the last few points
    // asked are kept (per thread): the chasers of one frame all ask for the
    // player's place, a plan's routes all start from the same point.
    dtPolyRef nearest(const Vector3& p, float* nearestOut) const;
};

}  // namespace eng
