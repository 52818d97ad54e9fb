#pragma once
// Builds the navigation mesh from the active navigation sources.
//
// Normal maps: put a surface in the scene (buildOnEnable): the mesh is built
// synchronously when the scene wakes up, from every source already in it.
//
// Climb floors: rebuildAtRuntime watches the sources inside a box of `size`
// around the tracked object (this object when unset) and, when they change
// (a layout shown or hidden, a crate moved) or the tracked object leaves the
// box's middle by more than rebuildDistance, builds a new mesh on a worker
// thread from a copy of the geometry. The new mesh is swapped in at the start
// of a later frame; agents stay where they are and re-plan. One build runs at
// a time; changes during it start another afterwards.
//
// Disabling the surface cancels its builds and removes its mesh.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_types.h"

namespace eng {

class SceneObject;

class NavMeshSurface : public Component {
    VS_COMPONENT(NavMeshSurface)
  public:
    NavBuildSettings settings;
    // Build box: centred on the tracked object's position plus `center` (world
    // axes). A size with any axis <= 0 means no box: every active source.
    Vector3 center;
    Vector3 size;
    Ref<SceneObject> trackedObject;
    bool buildOnEnable = true;
    bool rebuildAtRuntime = false;
    float rebuildDistance = 4.0f;  // m the tracked object may wander before the box follows
    float checkInterval = 0.1f;    // real seconds between checks for changes

    // Builds now and puts the mesh in use (the box follows the tracked object).
    NavMeshDataPtr build();
    // Starts a build on a worker thread now (or right after the running one).
    void requestRebuild();
    bool rebuilding() const;
    // Meshes of this surface put in use so far.
    int buildCount() const { return rt_.builds; }
    bool bounded() const { return size.x > 0 && size.y > 0 && size.z > 0; }
    // The box of the last build (or of the next one before any).
    Bounds buildBox() const;

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onCloned(const CloneMap& map) override;
    void inspect(Inspector& in) override;

  private:
    Vector3 wantedCentre() const;
    void startAsync(const Vector3& centre, uint64_t signature);

    struct Runtime {
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) = default;
        uint64_t job = 0;
        uint64_t signature = 0;
        bool haveSignature = false;
        Vector3 boxCentre;
        bool boxPlaced = false;
        bool again = false;
        float timer = 0;
        int builds = 0;
    };
    Runtime rt_;
};

}  // namespace eng
