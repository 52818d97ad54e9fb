#pragma once
// The collision and navigation view of a map: every piece broken down into
// oriented boxes and wedges. Physics colliders, the navigation source and the
// top-down plots are all made from this one list, so they always agree.
#include <string>
#include <vector>

#include "content/maps/map_layout.h"
#include "engine/core/math.h"

namespace content::maps {

struct Solid {
    enum class Shape { Box, Ramp };
    Shape shape = Shape::Box;
    eng::Vector3 center;  // centre of the volume
    eng::Vector3 size;    // full extents in its own frame
    float yaw = 0;        // degrees about y
    bool visible = true;  // false for the invisible boundary
    bool walkable = true; // its top takes part in the navigation mesh
    std::string name;     // scene object name
    eng::Color color;
    int piece = -1;       // index of the piece it came from (-1: ground and boundary)

    eng::Quaternion rotation() const { return eng::Quaternion::euler(0, yaw, 0); }
    // Height of the top surface above the world point (x, z) if it is inside
    // the footprint (ramps slope up along local +z).
    bool topAt(float x, float z, float& top) const;
    // Whether the world point lies inside the volume (with a margin).
    bool contains(const eng::Vector3& p, float margin = 0) const;
    // Bottom of the volume.
    float bottom() const { return center.y - size.y * 0.5f; }
};

// Ground slab, the pieces and the boundary walls (visible and invisible).
std::vector<Solid> mapSolids(const MapLayout& layout);

// Surface height under (x, z) when dropping from `fromY` (ground is 0).
float surfaceHeight(const std::vector<Solid>& solids, float x, float z, float fromY);

constexpr float kBoundaryThickness = 1.0f;
constexpr float kInvisibleBoundaryHeight = 30.0f;

}  // namespace content::maps
