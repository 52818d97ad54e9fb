#pragma once
// The navigation module of the engine: owns the navigation mesh in use, the
// registry of navigation sources, mesh builds (now or on a worker thread) and
// the crowd that moves every NavMeshAgent.
//
// Frame: at the start of a frame (input stage) finished builds are swapped in;
// agents are re-placed on the new mesh where they stood and their destinations
// asked for again. After the components' frame callbacks, pending path requests
// are computed (a bounded number of full searches per frame), agents steer,
// avoid each other, move, and their transforms follow the mesh surface.
//
// One mesh is in use at a time: a build replaces the whole mesh.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/nav/nav_build_input.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_types.h"

namespace eng {

class NavMeshAgent;
class NavMeshSource;

class NavSystem : public EngineSystem {
  public:
    NavSystem();
    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    // The running engine's navigation (created on first use).
    static NavSystem& get();
    // The same, or null when no engine runs or nothing used navigation yet.
    static NavSystem* find();

    // ---- the mesh in use ----
    const NavMeshDataPtr& mesh() const;
    // True when the mesh in use has walkable polygons.
    bool hasMesh() const;
    // Goes up by one with every install or clear.
    uint64_t meshVersion() const;
    // Puts `mesh` in use now (null clears). `owner` marks who made it (releaseOwner).
    void install(NavMeshDataPtr mesh, const void* owner = nullptr);
    void clear();

    // ---- sources and builds ----
    // World-space copy of every active and enabled source whose bounds meet `box`
    // (every one when null); input.box is set to the box.
    NavBuildInput collectSources(const Bounds* box = nullptr) const;
    // A value that changes when those sources change: activation, placement,
    // mesh (replace the MeshPtr to signal an edited mesh) or area.
    uint64_t sourcesSignature(const Bounds* box = nullptr) const;
    // Sources alive (active or not).
    size_t sourceCount() const;

    // Collects, builds and installs now (scene load). Cancels `owner`'s pending
    // builds. Returns the mesh in use (empty() when nothing walkable was found).
    // The last few meshes built this way are kept with their geometry: the same
    // geometry and settings again install the kept mesh without a build.
    NavMeshDataPtr build(const NavBuildSettings& settings = {}, const Bounds* box = nullptr,
                         const void* owner = nullptr);
    // Builds that reused a kept mesh.
    int reusedBuilds() const;
    // Where the meshes of these builds are also stored between runs (see
    // NavMeshStore): a map's first load in a new process reads its mesh from
    // there. Empty (the default) stores nothing. For every engine of the process.
    static void setStoreFolder(const std::filesystem::path& folder);
    static std::filesystem::path storeFolder();
    // A read-only layer under the store folder: the meshes made when the game
    // was built, installed with its data. Looked in first; never written.
    static void setPackagedFolder(const std::filesystem::path& folder);
    // Builds answered from a stored mesh.
    int storedBuilds() const;
    // Waits until the meshes built so far are in their files (tests, tools).
    void finishStoring();
    using BuildCallback = std::function<void(const NavMeshDataPtr&)>;
    // Collects now and builds on a worker thread; the result is installed at the
    // start of a later frame, then `onInstalled` runs. Returns the build's id.
    uint64_t buildAsync(const NavBuildSettings& settings = {}, const Bounds* box = nullptr,
                        const void* owner = nullptr, BuildCallback onInstalled = {});
    bool buildPending(uint64_t id) const;
    bool buildPending() const;
    // The build's result will be dropped (its thread stops at the next tile).
    void cancelBuild(uint64_t id);
    // Cancels the owner's builds and clears the mesh in use if it is the owner's.
    void releaseOwner(const void* owner);
    // Waits for every pending build and installs the results now (loading screens, tests).
    void finishBuilds();

    // ---- agents ----
    // Full path searches per frame; further requests wait for the next frames.
    int maxPathSearchesPerFrame = 16;
    // Registered (enabled) agents and those of them standing on the mesh.
    size_t agentCount() const;
    size_t placedAgentCount() const;
    // Work of the last agent update: full path searches, and requests served by
    // sliding the end of an existing path (a destination that moved a little).
    struct FrameStats {
        int pathSearches = 0;
        int pathEndMoves = 0;
        int deferredRequests = 0;
    };
    const FrameStats& lastFrameStats() const;

    // EngineSystem
    void onInput() override;
    void onFrame() override;
    void onSceneUnloading() override;

  private:
    friend class NavMeshAgent;
    friend class NavMeshSource;
    struct Impl;

    void registerSource(NavMeshSource* s);
    void unregisterSource(NavMeshSource* s);
    void addAgent(NavMeshAgent* a);
    void removeAgent(NavMeshAgent* a);
    bool setDestination(NavMeshAgent& a, const Vector3& target);
    bool warp(NavMeshAgent& a, const Vector3& position);
    void resetPath(NavMeshAgent& a);
    float remainingDistance(const NavMeshAgent& a);
    Vector3 steeringTarget(const NavMeshAgent& a);
    std::vector<Vector3> corners(const NavMeshAgent& a);
    bool calculatePath(const NavMeshAgent& a, const Vector3& target, NavMeshPath& path) const;
    void processBuilds(bool wait);

    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
