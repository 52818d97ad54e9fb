#pragma once
// A coarse walkability grid of a map made from its solids: floors per cell,
// headroom for a standing character, a character-radius margin, and connected
// regions. The content checks use it to prove every marker can be walked to;
// the navigation mesh does the same job at run time.
#include <optional>
#include <vector>

#include "content/maps/map_solids.h"

namespace content::maps {

struct WalkGridParams {
    float cell = 0.4f;
    float agentHeight = 1.8f;
    float stepHeight = 0.4f;   // what can be stepped onto
    float climbPerCell = 0.3f; // height change between neighbouring cells
};

class WalkGrid {
public:
    struct Floor {
        float height = 0;
        bool open = false;  // headroom
        bool walk = false;  // headroom and room for the character's radius
        int region = -1;
    };
    struct Spot {
        int cell = -1;
        int floor = -1;
    };

    static WalkGrid build(const MapLayout& layout, const std::vector<Solid>& solids, WalkGridParams params = {});

    // The walkable floor nearest to p (same cell or a neighbour, within
    // `tolY` of p's height).
    std::optional<Spot> locate(const eng::Vector3& p, float tolY = 0.6f) const;
    bool connected(const Spot& a, const Spot& b) const;
    const Floor& floor(const Spot& s) const { return cells_[s.cell][s.floor]; }

    int nx() const { return nx_; }
    int nz() const { return nz_; }
    float cellSize() const { return p_.cell; }
    eng::Vector3 cellCentre(int ix, int iz, float y = 0) const;
    const std::vector<Floor>& floors(int ix, int iz) const { return cells_[iz * nx_ + ix]; }
    int regionCount() const { return regions_; }
    // Number of walkable cells in a region.
    int regionSize(int region) const;

private:
    WalkGridParams p_;
    float x0_ = 0, z0_ = 0;
    int nx_ = 0, nz_ = 0;
    int regions_ = 0;
    std::vector<std::vector<Floor>> cells_;
    std::vector<int> regionSizes_;
};

}  // namespace content::maps
