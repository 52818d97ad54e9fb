#pragma once
// One enemy spawn point of the current scene.
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace game {

struct EnemyBornInfo {
    eng::Ref<eng::SceneObject> trans;  // the spawn marker
    float pos_x = 0;                   // world position of the marker's child "Enemy"
    float pos_y = 0;
    float pos_z = 0;
    eng::Ref<eng::SceneObject> patrols;  // the marker's child "patrols" (its descendants are waypoints)
    bool bUse = false;                   // an enemy spawned here is alive
};

}  // namespace game
