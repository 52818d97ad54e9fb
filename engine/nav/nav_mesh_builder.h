#pragma once
// Turns a triangle soup into a tiled navigation mesh: voxelise, keep what an
// agent of the settings' size can stand on, erode by its radius, build
// polygons per tile, then join the tiles.
#include <atomic>
#include <string>
#include <vector>

#include "engine/nav/nav_build_input.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_types.h"

namespace eng {

struct NavBuildResult {
    NavMeshDataPtr mesh;                // null only when cancelled; otherwise possibly empty()
    std::vector<std::string> messages;  // problems met; the caller logs them on the main thread
    bool cancelled = false;
    double milliseconds = 0;
};

class NavMeshBuilder {
  public:
    // Builds from `input` inside input.box (or around all of it). Touches nothing
    // but its arguments and never logs, so it may run on any thread. `cancel`, when
    // given, is polled between tiles.
    static NavBuildResult build(const NavBuildInput& input, const NavBuildSettings& settings,
                                const std::atomic<bool>* cancel = nullptr);
};

}  // namespace eng
