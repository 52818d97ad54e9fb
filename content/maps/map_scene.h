#pragma once
// Builds a battle map into the active scene: the "Map" tree (ground,
// boundary, scenery with meshes, colliders and navigation sources), the sun
// and sky, and the spawn markers under "Editor"/"BornPoint".
#include "content/maps/map_layout.h"

namespace eng {
class SceneObject;
}

namespace content::maps {

struct MapSceneObjects {
    eng::SceneObject* map = nullptr;
    eng::SceneObject* editor = nullptr;
    eng::SceneObject* sun = nullptr;
};

MapSceneObjects buildMapScene(const MapLayout& layout);

// The marker tree alone, under `parent` (or at the scene root):
// "Editor"/"BornPoint"/{"Player", "Enemy", "Can", "Crate"}; each enemy marker
// has the children "Enemy" (spawn position) and "patrols" (waypoints).
eng::SceneObject* buildMarkerTree(const MapLayout& layout, eng::SceneObject* parent = nullptr);

}  // namespace content::maps
