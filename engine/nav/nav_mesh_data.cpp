/*
 * Answers path, proximity, ray and random-point queries on one built mesh by handing them to
 * Detour and converting the results to engine types. Paths, rays and random points start in
 * Impl::nearest, which snaps a world point to a polygon and a point on it and remembers recent
 * answers per thread. samplePosition searches for itself because its caller picks the range. These
 * queries return early on an empty mesh, before the Detour query object is touched. The
 * triangulation is made on first demand and then kept with the mesh.
 */
#include "engine/nav/nav_mesh_data.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <DetourCommon.h>

#include "engine/core/random.h"
#include "engine/nav/nav_internal.h"

namespace eng {

using nav_detail::fromDt;
using nav_detail::kMaxPathPolys;
using nav_detail::toDt;

namespace {

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float horizontalDistance(const Vector3& a, const Vector3& b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Detour wants values in [0, 1).
float drawUnit() {
    // A draw of exactly 1 is lowered to the largest float below 1.
    float v = Random::value();
    return v >= 1.0f ? 0.99999994f : v;
}

}  // namespace

// Gives each mesh a number of its own, which the cache in nearest() uses instead of the mesh's
// address: a new mesh could be allocated where a freed one was and would then match stale entries.
// The counter is atomic because meshes may be built on several threads; relaxed order is enough,
// as only uniqueness matters.
std::uint64_t nav_detail::newMeshSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Returns 0 for a non-finite point, a failed search or no polygon within the search extents, and
// leaves nearestOut untouched then. Only successful searches are remembered, so a point off the
// mesh is searched for again on each call.
dtPolyRef NavMeshData::Impl::nearest(const Vector3& p, float* nearestOut) const {
    if (!query || !finite(p)) return 0;
    // Told apart by their bits (a -0 is not taken for a 0).
    struct Kept {
        // newMeshSerial starts at 1, so a slot not yet filled matches no serial it hands out.
        std::uint64_t mesh = 0;
        std::array<std::uint32_t, 3> point{};
        dtPolyRef ref = 0;
        float on[3] = {};
    };
    static thread_local std::array<Kept, 8> kept;
    static thread_local std::size_t oldest = 0;
    std::array<std::uint32_t, 3> bits;
    const float xyz[3] = {p.x, p.y, p.z};
    std::memcpy(bits.data(), xyz, sizeof xyz);
    for (const Kept& k : kept)
        if (k.mesh == serial && k.point == bits) {
            if (nearestOut) dtVcopy(nearestOut, k.on);
            return k.ref;
        }
    float c[3], ext[3], on[3];
    toDt(p, c);
    toDt(settings.searchExtents, ext);
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(c, ext, &filter, &ref, on))) return 0;
    if (!ref) return 0;
    if (nearestOut) dtVcopy(nearestOut, on);
    // The slots are overwritten in turn: the ninth new point replaces the first. A lookup that
    // hits does not renew its slot.
    Kept& k = kept[oldest];
    oldest = (oldest + 1) % kept.size();
    k.mesh = serial;
    k.point = bits;
    k.ref = ref;
    dtVcopy(k.on, on);
    return ref;
}

NavMeshData::NavMeshData(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type; unique_ptr could not delete it from the header.
NavMeshData::~NavMeshData() = default;

bool NavMeshData::empty() const {
    return !impl_->mesh || impl_->polygons == 0;
}
const NavBuildSettings& NavMeshData::settings() const {
    return impl_->settings;
}
Bounds NavMeshData::bounds() const {
    return impl_->bounds;
}
int NavMeshData::tileCount() const {
    return impl_->tiles;
}
int NavMeshData::polygonCount() const {
    return impl_->polygons;
}

bool NavMeshData::calculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const {
    path.clear();
    if (empty()) return false;
    const Impl& m = *impl_;
    float start[3], end[3];
    dtPolyRef startRef = m.nearest(from, start);
    dtPolyRef endRef = m.nearest(to, end);
    if (!startRef || !endRef) return false;

    // Detour fills what it reports; the buffers need no zeroing first.
    auto polys = std::make_unique_for_overwrite<dtPolyRef[]>(kMaxPathPolys);
    int count = 0;
    dtStatus st =
        m.query->findPath(startRef, endRef, start, end, &m.filter, polys.get(), &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return false;
    // findPath also succeeds when the goal cannot be reached, and then ends at the polygon closest
    // to it. The last polygon therefore tells whether the path arrived.
    const bool reached = polys[count - 1] == endRef;
    float target[3] = {end[0], end[1], end[2]};
    // The corner search needs a target on the last polygon of the corridor, so an unreachable end
    // is pulled onto that polygon first.
    if (!reached) m.query->closestPointOnPoly(polys[count - 1], end, target, nullptr);

    auto corners = std::make_unique_for_overwrite<float[]>(kMaxPathPolys * 3);
    int cornerCount = 0;
    dtStatus sst = m.query->findStraightPath(start, target, polys.get(), count, corners.get(), nullptr,
                                             nullptr, &cornerCount, kMaxPathPolys, 0);
    if (dtStatusFailed(sst) || cornerCount == 0) return false;
    path.corners.reserve(cornerCount);
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(fromDt(&corners[i * 3]));
    // A full corner buffer cuts the path short even if the polygons reach the goal, so such a path
    // counts as Partial.
    const bool truncated = dtStatusDetail(sst, DT_BUFFER_TOO_SMALL);
    path.status = reached && !truncated ? NavPathStatus::Complete : NavPathStatus::Partial;
    return true;
}

NavMeshHit NavMeshData::samplePosition(const Vector3& point, float maxDistance) const {
    NavMeshHit hit;
    if (empty() || !finite(point) || !std::isfinite(maxDistance) || maxDistance < 0) return hit;
    const Impl& m = *impl_;
    // The lower limit keeps the search box from collapsing when maxDistance is 0; the upper one
    // bounds its size.
    const float d = std::min(std::max(maxDistance, 1e-3f), 1e5f);
    float c[3], ext[3] = {d, d, d}, nearest[3];
    toDt(point, c);
    dtPolyRef ref = 0;
    if (dtStatusFailed(m.query->findNearestPoly(c, ext, &m.filter, &ref, nearest)) || !ref) return hit;
    Vector3 p = fromDt(nearest);
    float dist = Vector3::distance(p, point);
    // The search covers a box, whose corners lie farther away than maxDistance. With maxDistance
    // 2, a point offset by 1.5 on two axes is inside the box but about 2.12 away, and is refused
    // here. The small slack absorbs rounding.
    if (dist > maxDistance + 1e-4f) return hit;
    hit.hit = true;
    hit.position = p;
    hit.normal = Vector3::up();
    hit.distance = dist;
    return hit;
}

NavMeshHit NavMeshData::raycast(const Vector3& from, const Vector3& to) const {
    NavMeshHit hit;
    if (empty() || !finite(from) || !finite(to)) return hit;
    const Impl& m = *impl_;
    float start[3], end[3];
    dtPolyRef startRef = m.nearest(from, start);
    if (!startRef) {
        hit.hit = true;
        hit.position = from;
        hit.distance = 0;
        return hit;
    }
    toDt(to, end);
    float t = 0, normal[3] = {0, 0, 0};
    auto polys = std::make_unique_for_overwrite<dtPolyRef[]>(kMaxPathPolys);
    int count = 0;
    if (dtStatusFailed(m.query->raycast(startRef, start, end, &m.filter, &t, normal, polys.get(), &count,
                                        kMaxPathPolys))) {
        return hit;
    }
    Vector3 s = fromDt(start);
    Vector3 e = fromDt(end);
    // Detour reports a t above 1 when nothing stopped the ray. Otherwise t is the fraction walked:
    // from x = 0 to x = 10, t = 0.3 gives x = 3.
    Vector3 p = t > 1.0f ? e : Vector3::lerpUnclamped(s, e, t);
    if (count > 0) {
        // The ray is followed in plan only, so the interpolated height can leave the surface. The
        // height is taken from the last polygon visited; if that lookup fails, the interpolated
        // one stays.
        float h = p.y;
        if (dtStatusSucceed(m.query->getPolyHeight(polys[count - 1], &p.x, &h))) p.y = h;
    }
    hit.hit = t <= 1.0f;
    hit.position = p;
    hit.normal = hit.hit ? fromDt(normal) : Vector3::up();
    hit.distance = horizontalDistance(s, p);
    return hit;
}

NavMeshHit NavMeshData::findRandomPoint(const Vector3& center, float radius) const {
    NavMeshHit hit;
    if (empty() || !std::isfinite(radius)) return hit;
    const Impl& m = *impl_;
    float c[3];
    dtPolyRef startRef = m.nearest(center, c);
    if (!startRef) return hit;
    Vector3 start = fromDt(c);
    // From here the call succeeds in any case: without a usable draw, the snapped start itself is
    // the answer.
    hit.hit = true;
    hit.normal = Vector3::up();
    if (radius > 0) {
        // Whole polygons around the circle are drawn from; keep a point inside it.
        for (int attempt = 0; attempt < 16; ++attempt) {
            dtPolyRef ref = 0;
            float pt[3];
            if (dtStatusFailed(
                    m.query->findRandomPointAroundCircle(startRef, c, radius, &m.filter, drawUnit, &ref, pt)))
                break;
            Vector3 p = fromDt(pt);
            // The circle is measured from the snapped start and ignores height, while the reported
            // distance is the full one from the caller's center.
            if (horizontalDistance(p, start) <= radius) {
                hit.position = p;
                hit.distance = Vector3::distance(p, center);
                return hit;
            }
        }
    }
    hit.position = start;
    hit.distance = Vector3::distance(start, center);
    return hit;
}

const NavMeshTriangulation& NavMeshData::triangulation() const {
    const Impl& m = *impl_;
    // The returned reference points into the mesh and is valid only as long as the mesh lives.
    if (m.triangulation) return *m.triangulation;
    NavMeshTriangulation out;
    const dtNavMesh* nav = m.mesh.get();
    for (int ti = 0; nav && ti < nav->getMaxTiles(); ++ti) {
        const dtMeshTile* tile = nav->getTile(ti);
        if (!tile || !tile->header) continue;
        // Polygon corners are shared within a tile; detail vertices belong to one polygon.
        std::vector<int> shared(tile->header->vertCount, -1);
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& poly = tile->polys[pi];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            // Off-mesh connections have no detail entry, so they must be skipped before this
            // lookup.
            const dtPolyDetail& pd = tile->detailMeshes[pi];
            std::vector<int> detail(pd.vertCount, -1);
            for (int j = 0; j < pd.triCount; ++j) {
                const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Corner numbers below vertCount name the polygon's own corners, higher ones
                    // its detail vertices. In a polygon with 4 corners, number 5 is detail vertex
                    // 1. A slot stays -1 until its vertex is first written out, then holds the
                    // output index for reuse.
                    int& slot =
                        t[k] < poly.vertCount ? shared[poly.verts[t[k]]] : detail[t[k] - poly.vertCount];
                    if (slot < 0) {
                        const float* v = t[k] < poly.vertCount
                                             ? &tile->verts[poly.verts[t[k]] * 3]
                                             : &tile->detailVerts[(pd.vertBase + t[k] - poly.vertCount) * 3];
                        slot = static_cast<int>(out.vertices.size());
                        out.vertices.push_back(fromDt(v));
                    }
                    out.indices.push_back(slot);
                }
                out.areas.push_back(poly.getArea());
            }
        }
    }
    m.triangulation = std::move(out);
    return *m.triangulation;
}

}  // namespace eng
