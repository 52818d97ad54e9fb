#pragma once
// Top-down plots of a battle map for review: footprints coloured by height,
// the walkable area, the spawn markers and patrol routes, and optionally the
// navigation mesh's triangles. Written as PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "content/maps/map_layout.h"
#include "engine/core/math.h"

namespace content::maps {

struct PlotImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

struct PlotOptions {
    float pixelsPerMetre = 8;
    bool walkArea = true;
    // Navigation mesh triangles in world space (three points each), drawn as outlines.
    std::vector<eng::Vector3> navTriangles;
};

PlotImage plotMap(const MapLayout& layout, const PlotOptions& options = {});
// False (logged) when the file cannot be written.
bool writePlotPng(const PlotImage& image, const std::string& path);

}  // namespace content::maps
