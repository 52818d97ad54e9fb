#pragma once
// Copies of object templates kept for reuse under a number (the thrown
// grenades). spawn() hands out a parked copy, or makes one, placed and
// active; recycle() switches a copy off and parks it for the next spawn.
// Copies destroyed while parked (a scene unload) are forgotten, never handed
// out again.
#include "engine/core/math.h"

namespace eng {
class SceneObject;
}

namespace kit {

class ObjectPool {
  public:
    ObjectPool() = delete;
    // A copy of `prefab` at `position`/`rotation`, activated. Index 0 is no pool: a fresh copy.
    static eng::SceneObject* spawn(int index, const eng::SceneObject* prefab, const eng::Vector3& position,
                                   const eng::Quaternion& rotation);
    // Switches `o` off and parks it under `index` (index 0: destroys it).
    static void recycle(int index, eng::SceneObject* o);
    // Copies parked under `index` (destroyed ones left out).
    static int parked(int index);
    // Forgets every parked copy (tests, a restart of the runner).
    static void clear();
};

}  // namespace kit
