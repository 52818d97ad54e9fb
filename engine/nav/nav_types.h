#pragma once
// Plain types shared by the navigation module: build settings, areas, paths,
// query hits and the mesh triangulation. Nothing here knows the navigation
// library underneath.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

// What a navigation source contributes. Walkable geometry becomes floor where
// its slope allows; not-walkable geometry (walls, crates) only blocks.
enum class NavArea : uint8_t { Walkable = 0, NotWalkable = 1 };

// How the navigation mesh is voxelised and simplified. Lengths in metres,
// angles in degrees. Out-of-range values are corrected (with a warning) by
// sanitized(), which every build applies.
struct NavBuildSettings {
    float agentRadius = 0.4f;             // the mesh keeps this far from walls
    float agentHeight = 1.8f;             // free height needed above the floor
    float maxSlope = 45.0f;               // steepest walkable slope
    float stepHeight = 0.4f;              // highest ledge an agent steps up
    float cellSize = 0.3f;                // horizontal voxel size
    float cellHeight = 0.1f;              // vertical voxel size (mesh heights read up to this high)
    int tileSize = 64;                    // cells per tile side; 0 builds one tile
    float minRegionArea = 2.0f;           // floor islands smaller than this (m²) are dropped
    float mergeRegionArea = 20.0f;        // regions smaller than this (m²) merge with neighbours
    float maxEdgeLength = 12.0f;          // longest polygon border edge
    float maxSimplificationError = 1.3f;  // contour simplification, in cells
    float detailSampleDistance = 6.0f;    // height detail sampling, in cells
    float detailSampleMaxError = 1.0f;    // height detail error, in cell heights
    int buildThreads = 2;                 // worker threads for the tiles of one build
    // Half size of the box searched for the mesh around an agent, a destination or
    // a path end; points farther from the mesh than this are "not on the mesh".
    Vector3 searchExtents{1.0f, 2.0f, 1.0f};

    // A copy with every value brought into its valid range. What was changed is
    // appended to `problems`, or logged as a warning when it is null (main thread).
    NavBuildSettings sanitized(std::string* problems = nullptr) const;
    bool operator==(const NavBuildSettings&) const = default;
};

enum class NavPathStatus { Complete = 0, Partial = 1, Invalid = 2 };

const char* toString(NavPathStatus status);

// A computed path: its corners from start to end (both included).
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavPathStatus status = NavPathStatus::Invalid;

    void clear() {
        corners.clear();
        status = NavPathStatus::Invalid;
    }
    // Sum of the corner-to-corner lengths.
    float length() const;
};

// Result of sampling, ray casts and random points.
struct NavMeshHit {
    bool hit = false;
    Vector3 position;
    Vector3 normal;
    float distance = std::numeric_limits<float>::infinity();
    explicit operator bool() const { return hit; }
};

// The mesh surface as triangles: shared vertices, three indices per triangle
// and the area of each triangle.
struct NavMeshTriangulation {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<int> areas;
};

}  // namespace eng
