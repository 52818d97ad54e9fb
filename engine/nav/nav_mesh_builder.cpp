/*
 * Turns a triangle soup into a tiled Detour mesh. build fixes the region and grid, marks triangles
 * by slope and sorts them into tiles; worker threads then run buildTile, which takes one tile
 * through the Recast stages to a Detour data block; assembleMesh finally adds the blocks on the
 * calling thread. During the parallel part the Job and all it points to are only read, while a
 * worker writes to its own context and to the output slots of the tiles it has claimed, so no lock
 * is needed.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/nav/nav_internal.h"

namespace eng {

using nav_detail::emptyMesh;
using nav_detail::kWalkFlag;

namespace {

// Collects the library's warnings and errors instead of printing them.
class BuildContext : public rcContext {
  public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::vector<std::string> messages;

  protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR && category != RC_LOG_WARNING) return;
        // At most 16 messages are kept per context, so bad geometry spread over many tiles cannot
        // flood the result. The length is clamped because a negative one would turn into a huge
        // size_t.
        if (messages.size() < 16) messages.emplace_back(msg, static_cast<size_t>(std::max(len, 0)));
    }
};

struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

using nav_detail::TileBlob;

// The tile layout: bmin and bmax exclude the per-tile border, and tileWorld is tileCells times the
// cell size.
struct Grid {
    float bmin[3];
    float bmax[3];
    int tileCells = 0;
    int tilesX = 0;
    int tilesZ = 0;
    float tileWorld = 0;
};

// Points at locals of build, which stay alive because build joins its threads before it returns.
struct Job {
    const NavBuildInput* input;
    const std::vector<unsigned char>* triAreas;
    const std::vector<std::vector<int>>* tileTris;
    const Grid* grid;
    rcConfig base;
    NavBuildSettings settings;
};

// Smallest number of bits that can number v items: 1 gives 0, 5 gives 3.
int ilog2Ceil(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

// Returns true with out.data still null when the tile has nothing walkable; false means a stage
// failed.
bool buildTile(BuildContext& ctx, const Job& job, int tx, int tz, TileBlob& out) {
    const Grid& g = *job.grid;
    const std::vector<int>& list = (*job.tileTris)[tz * g.tilesX + tx];
    rcConfig cfg = job.base;
    // The tile is widened by the border on all four sides, so erosion and regions near its edge
    // see the neighbour's geometry and adjoining tiles agree. With 64 cells and a border of 5,
    // tile 1 covers cells 59 to 133, which is the 74 cells of cfg.width.
    cfg.bmin[0] = g.bmin[0] + tx * g.tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmin[1] = g.bmin[1];
    cfg.bmin[2] = g.bmin[2] + tz * g.tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = g.bmin[0] + (tx + 1) * g.tileWorld + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = g.bmax[1];
    cfg.bmax[2] = g.bmin[2] + (tz + 1) * g.tileWorld + cfg.borderSize * cfg.cs;

    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;

    std::vector<int> tris;
    std::vector<unsigned char> areas;
    tris.reserve(list.size() * 3);
    areas.reserve(list.size());
    for (int t : list) {
        tris.insert(tris.end(), job.input->triangles.begin() + t * 3,
                    job.input->triangles.begin() + t * 3 + 3);
        areas.push_back((*job.triAreas)[t]);
    }
    if (!rcRasterizeTriangles(&ctx, job.input->vertices.data(), static_cast<int>(job.input->vertexCount()),
                              tris.data(), areas.data(), static_cast<int>(areas.size()), *solid,
                              cfg.walkableClimb))
        return false;

    // This filter makes low obstacles walkable again, so it has to run before the ledge filter or
    // it would undo part of that one's work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return false;
    // The compact field now holds what later stages need; freeing the voxels here lowers the peak
    // memory of several tiles built at once.
    solid.reset();
    // Shrinks the walkable area by the agent's radius, so that paths can treat the agent as a
    // point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    // The region step below reads these distances.
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    std::unique_ptr<rcContourSet, ContourFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return false;
    if (cset->nconts == 0) return true;  // nothing walkable here

    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return false;
    if (pmesh->npolys == 0) return true;
    // Vertex indices are 16 bits wide with 0xffff reserved, and Detour refuses such a tile;
    // testing here gives a message that names the cause.
    if (pmesh->nverts >= 0xffff) {
        ctx.log(RC_LOG_ERROR, "tile %d,%d has too many vertices (%d)", tx, tz, pmesh->nverts);
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Recast's marker is replaced by the engine's area number. Polygons left without kWalkFlag
        // are shut out by the query filter set up in assembleMesh.
        if (pmesh->areas[i] == RC_WALKABLE_AREA) {
            pmesh->areas[i] = static_cast<unsigned char>(NavArea::Walkable);
            pmesh->flags[i] = kWalkFlag;
        } else {
            pmesh->flags[i] = 0;
        }
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = job.settings.agentHeight;
    params.walkableRadius = job.settings.agentRadius;
    params.walkableClimb = job.settings.stepHeight;
    params.tileX = tx;
    // Detour's tile y is the grid's z.
    params.tileY = tz;
    params.tileLayer = 0;
    // Taken from the polygon mesh and not from cfg, because Recast has already removed the border
    // there.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        ctx.log(RC_LOG_ERROR, "tile %d,%d: could not create the tile data", tx, tz);
        return false;
    }
    out.polys = pmesh->npolys;
    return true;
}

}  // namespace

namespace nav_detail {

TileBlob::~TileBlob() {
    if (data) dtFree(data);
}

// Holds neither a Detour mesh nor a query object; its tile and polygon counts stay 0.
NavMeshDataPtr emptyMesh(const NavBuildSettings& s, const Bounds& region) {
    auto impl = std::make_unique<NavMeshData::Impl>();
    impl->settings = s;
    impl->bounds = region;
    return std::make_shared<NavMeshData>(std::move(impl));
}

NavMeshDataPtr assembleMesh(const NavBuildSettings& s, const Bounds& region, const dtNavMeshParams& np,
                            std::vector<TileBlob>& tiles, std::vector<std::string>& messages) {
    auto impl = std::make_unique<NavMeshData::Impl>();
    impl->settings = s;
    impl->bounds = region;
    impl->mesh.reset(dtAllocNavMesh());
    if (!impl->mesh || dtStatusFailed(impl->mesh->init(&np))) {
        messages.push_back("navigation mesh could not be initialised");
        return emptyMesh(s, region);
    }
    for (TileBlob& out : tiles) {
        if (!out.data) continue;
        // A polygon index past this limit would not fit the bits set aside for it in a reference.
        // The skipped block stays with its TileBlob, which frees it.
        if (out.polys > np.maxPolys) {
            messages.push_back("a navigation tile has too many polygons; use smaller tiles");
            continue;
        }
        // The flag passes the memory to the mesh only if the tile is added; after a failure the
        // blob still owns it.
        if (dtStatusSucceed(impl->mesh->addTile(out.data, out.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            out.data = nullptr;  // the mesh owns it now
            ++impl->tiles;
            impl->polygons += out.polys;
        }
    }
    impl->query.reset(dtAllocNavMeshQuery());
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh.get(), kQueryNodes))) {
        messages.push_back("navigation query could not be initialised");
        return emptyMesh(s, region);
    }
    impl->filter.setIncludeFlags(kWalkFlag);
    impl->filter.setExcludeFlags(0);
    return std::make_shared<NavMeshData>(std::move(impl));
}

}  // namespace nav_detail

// Exits with a mesh, possibly an empty one, unless the build was cancelled, which leaves
// result.mesh unset.
NavBuildResult NavMeshBuilder::build(const NavBuildInput& input, const NavBuildSettings& requested,
                                     const std::atomic<bool>* cancel) {
    const auto started = std::chrono::steady_clock::now();
    NavBuildResult result;
    auto finish = [&]() -> NavBuildResult {
        result.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        return std::move(result);
    };
    std::string problems;
    const NavBuildSettings s = requested.sanitized(&problems);
    if (!problems.empty()) result.messages.push_back(problems);

    // The region: the geometry, cut down to the box when one is given.
    Bounds geo = input.geometryBounds();
    Vector3 lo = geo.min(), hi = geo.max();
    if (input.box) {
        lo = Vector3::max(lo, input.box->min());
        // The outer max keeps a box that misses the geometry from giving a negative size: with
        // geometry from 0 to 10 and a box from 12 to 15, both ends become 12, and the size test
        // below returns an empty mesh.
        hi = Vector3::max(Vector3::min(hi, input.box->max()), lo);
    }
    const Bounds region{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    if (input.empty() || hi.x - lo.x < s.cellSize || hi.z - lo.z < s.cellSize) {
        result.mesh = emptyMesh(s, region);
        return finish();
    }

    Grid g;
    nav_detail::toDt(lo, g.bmin);
    nav_detail::toDt(hi, g.bmax);
    // Room above the highest floor for the agent. Voxel tops round up, so the grid
    // starts just above a multiple of the cell height: floors at such heights (as
    // authored levels mostly are) come out where they are, not a cell higher.
    g.bmax[1] += s.agentHeight;
    // With a cell height of 0.25 and lowest point 1, the grid starts at 0.7525. A floor at 1 is
    // then 0.99 cells up, rounds to one cell and comes out at 1.0025.
    g.bmin[1] = std::floor(lo.y / s.cellHeight) * s.cellHeight - s.cellHeight + 0.01f * s.cellHeight;
    int gw = 0, gh = 0;
    rcCalcGridSize(g.bmin, g.bmax, s.cellSize, &gw, &gh);
    // Multiplied as double, since the product of two large sides could overflow an int. The height
    // is limited too, because a span stores it in a fixed number of bits.
    if (static_cast<double>(gw) * gh > 1e8 ||
        (g.bmax[1] - g.bmin[1]) / s.cellHeight > RC_SPAN_MAX_HEIGHT - 16) {
        result.messages.push_back("navigation build region too large for the cell size");
        result.mesh = emptyMesh(s, region);
        return finish();
    }
    g.tileCells = s.tileSize > 0 ? s.tileSize : std::max(gw, gh);
    // Tile and polygon ids share 22 bits of a polygon reference.
    for (;;) {
        g.tilesX = (gw + g.tileCells - 1) / g.tileCells;
        g.tilesZ = (gh + g.tileCells - 1) / g.tileCells;
        // At most 14 bits for tiles leaves at least 8 for polygons. A grid of 10000 by 10000 cells
        // in tiles of 64 needs 157 x 157 = 24649 tiles, over 16384; doubling to 128 gives 79 x 79
        // = 6241, so 13 bits for tiles and 9 for polygons.
        if (ilog2Ceil(g.tilesX * g.tilesZ) <= 14) break;
        g.tileCells *= 2;
    }
    g.tileWorld = g.tileCells * s.cellSize;
    const int tileCount = g.tilesX * g.tilesZ;
    const int tileBits = ilog2Ceil(tileCount);
    const int polyBits = std::min(22 - tileBits, 20);

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and the climb rounds down, so the voxel agent is never given more
    // room than the real one, apart from the slack of 1e-3 that absorbs float error. With cells of
    // 0.25, height 1.8 becomes 8, step 0.4 becomes 1 and radius 0.4 becomes 2.
    cfg.walkableHeight = std::max(1, static_cast<int>(std::ceil(s.agentHeight / cfg.ch - 1e-3f)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.stepHeight / cfg.ch + 1e-3f));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs - 1e-3f));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    // World area to cell count: 2 at a cell size of 0.25 is 32 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = g.tileCells;
    // Has to exceed the radius, or erosion from the outer edge would eat into the tile itself. A
    // radius of 2 gives a border of 5.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

    // Slope test per triangle, either winding: content meshes are not all wound alike.
    const size_t triCount = input.triangleCount();
    // Triangles that stay at the null area are still rasterized, so walls and steep slopes block
    // the floor around them.
    std::vector<unsigned char> triAreas(triCount, RC_NULL_AREA);
    const float walkableY = std::cos(s.maxSlope * mathf::kDeg2Rad);
    const float* v = input.vertices.data();
    std::vector<std::vector<int>> tileTris(tileCount);
    const float border = cfg.borderSize * cfg.cs;
    for (size_t t = 0; t < triCount; ++t) {
        const float* a = &v[input.triangles[t * 3] * 3];
        const float* b = &v[input.triangles[t * 3 + 1] * 3];
        const float* c = &v[input.triangles[t * 3 + 2] * 3];
        if (input.areas[t] == NavArea::Walkable) {
            float e0[3], e1[3], n[3];
            rcVsub(e0, b, a);
            rcVsub(e1, c, a);
            rcVcross(n, e0, e1);
            float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // Compares cosines, so no angle is computed. A triangle without area has length 0 and
            // must not reach the division.
            if (len > 0 && std::fabs(n[1]) / len >= walkableY) triAreas[t] = RC_WALKABLE_AREA;
        }
        float minX = std::min({a[0], b[0], c[0]}), maxX = std::max({a[0], b[0], c[0]});
        float minY = std::min({a[1], b[1], c[1]}), maxY = std::max({a[1], b[1], c[1]});
        float minZ = std::min({a[2], b[2], c[2]}), maxZ = std::max({a[2], b[2], c[2]});
        if (maxY < g.bmin[1] || minY > g.bmax[1]) continue;
        // Widened by the same border buildTile adds, or a tile would miss geometry in its margin.
        // With tiles of 16 and a border of 1.25, a triangle from 15 to 15.5 goes to tiles 0 and 1.
        // The floor matters for negative values, which a plain cast would pull up to tile 0.
        int x0 = static_cast<int>(std::floor((minX - border - g.bmin[0]) / g.tileWorld));
        int x1 = static_cast<int>(std::floor((maxX + border - g.bmin[0]) / g.tileWorld));
        int z0 = static_cast<int>(std::floor((minZ - border - g.bmin[2]) / g.tileWorld));
        int z1 = static_cast<int>(std::floor((maxZ + border - g.bmin[2]) / g.tileWorld));
        x0 = std::max(x0, 0);
        z0 = std::max(z0, 0);
        x1 = std::min(x1, g.tilesX - 1);
        z1 = std::min(z1, g.tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) tileTris[z * g.tilesX + x].push_back(static_cast<int>(t));
    }

    Job job{&input, &triAreas, &tileTris, &g, cfg, s};
    // One slot per tile, sized before any thread starts. Tiles are later added in slot order, so
    // the mesh does not depend on which thread finished first.
    std::vector<TileBlob> outputs(tileCount);
    std::vector<int> work;
    for (int i = 0; i < tileCount; ++i)
        if (!tileTris[i].empty()) work.push_back(i);
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    auto worker = [&](BuildContext& ctx) {
        for (;;) {
            // Polled between tiles: a tile already started is completed first.
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            // The atomic increment gives each work entry to exactly one worker.
            size_t k = next.fetch_add(1);
            if (k >= work.size()) return;
            int i = work[k];
            // A failed tile does not stop the build; its slot stays without data and assembleMesh
            // passes over it. The general message is added only if this context has none yet.
            if (!buildTile(ctx, job, i % g.tilesX, i / g.tilesX, outputs[i]) && ctx.messages.empty())
                ctx.messages.push_back("a navigation tile failed to build");
        }
    };
    // At least one even with no work, because the calling thread itself runs as worker 0.
    const int threads = std::max(1, std::min<int>(s.buildThreads, static_cast<int>(work.size())));
    std::vector<BuildContext> contexts(threads);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) {
        try {
            pool.emplace_back(worker, std::ref(contexts[i]));
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread still does the rest
        }
    }
    worker(contexts[0]);
    // Contexts and outputs may be read only after every helper has ended.
    for (auto& t : pool) t.join();
    for (auto& c : contexts)
        for (auto& m : c.messages) result.messages.push_back(std::move(m));
    if (stopped) {
        result.cancelled = true;
        return finish();
    }

    dtNavMeshParams np;
    std::memset(&np, 0, sizeof(np));
    // The same origin and tile size buildTile used, so that tile coordinates match the places of
    // their polygons.
    rcVcopy(np.orig, g.bmin);
    np.tileWidth = g.tileWorld;
    np.tileHeight = g.tileWorld;
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << polyBits;
    result.mesh = nav_detail::assembleMesh(s, region, np, outputs, result.messages);
    return finish();
}

}  // namespace eng
