/*
 * Turns a map's solids into a grid of walkable floors and tells whether two places are joined on
 * foot. The build runs in passes, each reading the one before: solids become vertical spans per
 * cell, spans become floors with a headroom flag, open floors with room around them become
 * walkable, and those are flooded into numbered regions. A world point then goes through locate to
 * a Spot, and Spots are compared by region.
 */
#include "content/maps/walk_grid.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace content::maps {

using eng::Vector3;

namespace {
// One solid's vertical extent at a cell centre. Any span can block headroom, but only one with
// floor set can be stood on.
struct Span {
    float bottom, top;
    bool floor;
};
}  // namespace

Vector3 WalkGrid::cellCentre(int ix, int iz, float y) const {
    return {x0_ + (static_cast<float>(ix) + 0.5f) * p_.cell, y, z0_ + (static_cast<float>(iz) + 0.5f) * p_.cell};
}

WalkGrid WalkGrid::build(const MapLayout& m, const std::vector<Solid>& solids, WalkGridParams params) {
    WalkGrid g;
    g.p_ = params;
    g.x0_ = -m.sizeX * 0.5f;
    g.z0_ = -m.sizeZ * 0.5f;
    // Rounded up so the grid covers the whole map: a width of 10.1 at 0.4 per cell gives 26
    // columns, the last overhanging the edge.
    g.nx_ = static_cast<int>(std::ceil(m.sizeX / params.cell));
    g.nz_ = static_cast<int>(std::ceil(m.sizeZ / params.cell));
    std::vector<std::vector<Span>> spans(static_cast<size_t>(g.nx_) * g.nz_);
    for (const Solid& s : solids) {
        // Footprint bounds in xz.
        float c = std::fabs(std::cos(s.yaw * eng::mathf::kDeg2Rad)), sn = std::fabs(std::sin(s.yaw * eng::mathf::kDeg2Rad));
        // Half extents of the turned footprint's bounding box: a 4 by 2 solid at yaw 90 gets ex 1
        // and ez 2. This only limits the cells tried; topAt decides.
        float ex = (s.size.x * c + s.size.z * sn) * 0.5f, ez = (s.size.x * sn + s.size.z * c) * 0.5f;
        int ix0 = std::max(0, static_cast<int>(std::floor((s.center.x - ex - g.x0_) / params.cell)));
        int ix1 = std::min(g.nx_ - 1, static_cast<int>(std::floor((s.center.x + ex - g.x0_) / params.cell)));
        int iz0 = std::max(0, static_cast<int>(std::floor((s.center.z - ez - g.z0_) / params.cell)));
        int iz1 = std::min(g.nz_ - 1, static_cast<int>(std::floor((s.center.z + ez - g.z0_) / params.cell)));
        for (int iz = iz0; iz <= iz1; ++iz)
            for (int ix = ix0; ix <= ix1; ++ix) {
                Vector3 cc = g.cellCentre(ix, iz);
                float top;
                if (!s.topAt(cc.x, cc.z, top)) continue;
                spans[iz * g.nx_ + ix].push_back({s.bottom(), top, s.walkable && s.visible});
            }
    }
    g.cells_.resize(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        std::vector<float> heights;
        for (const Span& sp : spans[i])
            if (sp.floor) heights.push_back(sp.top);
        std::sort(heights.begin(), heights.end());
        for (float h : heights) {
            // Heights are sorted, so a near-equal top merges into the last floor kept: ground at 0
            // and a slab at 0.03 give one floor at 0.
            if (!g.cells_[i].empty() && h - g.cells_[i].back().height < 0.05f) continue;
            Floor f;
            f.height = h;
            f.open = true;
            // With the defaults, a floor at 0 is closed by a solid from 0 to 1, but not by one
            // topping out at 0.3 or starting at 1.8. Spans that are no floor themselves, such as
            // the invisible boundary, block too.
            for (const Span& sp : spans[i])
                if (sp.bottom < h + params.agentHeight && sp.top > h + params.stepHeight) f.open = false;
            g.cells_[i].push_back(f);
        }
    }
    // Cells outside the grid count as closed, so floors in the outermost cells never become
    // walkable.
    auto neighbourOpen = [&](int ix, int iz, float h) {
        if (ix < 0 || iz < 0 || ix >= g.nx_ || iz >= g.nz_) return false;
        for (const Floor& f : g.cells_[iz * g.nx_ + ix])
            if (f.open && std::fabs(f.height - h) <= params.climbPerCell) return true;
        return false;
    };
    // Radius margin: every neighbour around must be open at about the same height.
    for (int iz = 0; iz < g.nz_; ++iz)
        for (int ix = 0; ix < g.nx_; ++ix)
            for (Floor& f : g.cells_[iz * g.nx_ + ix]) {
                if (!f.open) continue;
                bool ok = true;
                // Tests open rather than walk, which this same pass is writing; reading walk would
                // make the result depend on visiting order.
                for (int dz = -1; dz <= 1 && ok; ++dz)
                    for (int dx = -1; dx <= 1 && ok; ++dx)
                        if ((dx || dz) && !neighbourOpen(ix + dx, iz + dz, f.height)) ok = false;
                f.walk = ok;
            }
    // Regions by flood fill over four neighbours.
    for (int iz = 0; iz < g.nz_; ++iz)
        for (int ix = 0; ix < g.nx_; ++ix)
            for (size_t k = 0; k < g.cells_[iz * g.nx_ + ix].size(); ++k) {
                Floor& start = g.cells_[iz * g.nx_ + ix][k];
                if (!start.walk || start.region >= 0) continue;
                // Ids count up from 0 and one size is appended per region, so the id is also the
                // index into regionSizes_.
                int id = g.regions_++;
                int count = 0;
                std::deque<std::pair<int, int>> q;  // (cell, floor)
                start.region = id;
                q.push_back({iz * g.nx_ + ix, static_cast<int>(k)});
                while (!q.empty()) {
                    auto [ci, fi] = q.front();
                    q.pop_front();
                    ++count;
                    int cx = ci % g.nx_, cz = ci / g.nx_;
                    float h = g.cells_[ci][fi].height;
                    const int d4[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                    for (auto& d : d4) {
                        int nxi = cx + d[0], nzi = cz + d[1];
                        if (nxi < 0 || nzi < 0 || nxi >= g.nx_ || nzi >= g.nz_) continue;
                        int ni = nzi * g.nx_ + nxi;
                        // Every floor of the neighbour within a step joins (a ramp's foot
                        // shares its cells with the ground).
                        for (size_t n = 0; n < g.cells_[ni].size(); ++n) {
                            Floor& nf = g.cells_[ni][n];
                            if (!nf.walk || nf.region >= 0 || std::fabs(nf.height - h) > params.climbPerCell) continue;
                            // Marked when queued, not when taken out, so no floor enters the queue
                            // twice.
                            nf.region = id;
                            q.push_back({ni, static_cast<int>(n)});
                        }
                    }
                }
                g.regionSizes_.push_back(count);
            }
    return g;
}

std::optional<WalkGrid::Spot> WalkGrid::locate(const Vector3& p, float tolY) const {
    int cx = static_cast<int>(std::floor((p.x - x0_) / p_.cell));
    int cz = static_cast<int>(std::floor((p.z - z0_) / p_.cell));
    std::optional<Spot> best;
    float bestScore = 1e9f;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
            int ix = cx + dx, iz = cz + dz;
            if (ix < 0 || iz < 0 || ix >= nx_ || iz >= nz_) continue;
            const auto& fl = cells_[iz * nx_ + ix];
            for (size_t k = 0; k < fl.size(); ++k) {
                if (!fl[k].walk) continue;
                float dy = std::fabs(fl[k].height - p.y);
                if (dy > tolY) continue;
                // A cell step sideways costs as much as 0.5 of height: the point's own cell at 0.5
                // off beats a side neighbour at 0.1 off, which scores 0.6.
                float score = dy + 0.5f * static_cast<float>(std::abs(dx) + std::abs(dz));
                if (score < bestScore) {
                    bestScore = score;
                    best = Spot{iz * nx_ + ix, static_cast<int>(k)};
                }
            }
        }
    return best;
}

// Both spots must name existing floors, as floor() indexes without a check. The first test keeps
// two unwalkable floors, both in region -1, from matching.
bool WalkGrid::connected(const Spot& a, const Spot& b) const {
    return floor(a).region >= 0 && floor(a).region == floor(b).region;
}

int WalkGrid::regionSize(int region) const {
    return region >= 0 && region < static_cast<int>(regionSizes_.size()) ? regionSizes_[region] : 0;
}

}  // namespace content::maps
