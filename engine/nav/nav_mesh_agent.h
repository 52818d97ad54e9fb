#pragma once
// A character that walks on the navigation mesh. While enabled it stands on
// the mesh (snapped there when enabled, or as soon as a mesh covering it
// exists), follows the path to its destination, avoids other agents and moves
// its object's transform (y follows the mesh surface).
//
// Path requests are computed by NavSystem after the components' frame
// callbacks, so right after setDestination pathPending() is true and
// remainingDistance() reads +infinity. While a new path is pending the agent
// keeps following its previous one, and pathStatus() keeps its last value.
// Without a path remainingDistance() is 0 and pathStatus() Complete (nothing
// to reach); Invalid means the last request found no path at all.
// Moving the transform from outside (updatePosition on) moves the agent there.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_types.h"

namespace eng {

class NavSystem;

enum class NavAvoidance { None = 0, Low = 1, Medium = 2, Good = 3, High = 4 };

class NavMeshAgent : public Component {
    VS_COMPONENT(NavMeshAgent)
  public:
    ~NavMeshAgent() override;

    // Steering (read every frame; changes apply at once).
    float speed = 3.5f;           // top speed, m/s
    float angularSpeed = 120.0f;  // turn rate, deg/s (updateRotation)
    float acceleration = 8.0f;    // m/s², also used for braking
    float stoppingDistance = 0.0f;
    bool autoBraking = true;  // slow down to stop at the destination
    bool isStopped = false;   // keeps the path but does not move along it
    // Shape and placement.
    float radius = 0.4f;
    float height = 1.8f;
    float baseOffset = 0.0f;     // transform height above the mesh surface
    bool updatePosition = true;  // the transform follows the agent
    bool updateRotation = true;  // the transform turns towards the movement
    NavAvoidance avoidance = NavAvoidance::Medium;

    // Asks for a path to the point of the mesh nearest `target`. False (and
    // nothing changed) when the agent is disabled or not on the mesh, or no mesh
    // lies within the search extents of `target`.
    bool setDestination(const Vector3& target);
    // The last destination asked for (the agent's position when none).
    Vector3 destination() const;
    void stop() { isStopped = true; }
    void resume() { isStopped = false; }
    // Moves the agent to the mesh point nearest `position` and drops its path.
    bool warp(const Vector3& position);
    // Drops the path and the destination; the agent brakes.
    void resetPath();
    // A path from the agent's position (not followed; see setDestination).
    bool calculatePath(const Vector3& target, NavMeshPath& path) const;

    bool pathPending() const;
    bool hasPath() const;
    NavPathStatus pathStatus() const;
    // Distance left along the path; +infinity while pending, 0 without a path or
    // once arrived (within a few centimetres of the end).
    float remainingDistance() const;
    // Where the end of the current path lies (the destination, or the nearest
    // reachable point of a partial path).
    Vector3 pathEndPosition() const;
    // The agent's simulated position (on the mesh, plus baseOffset).
    Vector3 nextPosition() const;
    // The next corner the agent heads for.
    Vector3 steeringTarget() const;
    // The corners of the rest of the path, from the agent's position.
    std::vector<Vector3> pathCorners() const;
    Vector3 velocity() const;
    bool isOnNavMesh() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void inspect(Inspector& in) override;

  private:
    friend class NavSystem;
    // Simulation state; a copy of the component starts without any.
    struct Runtime {
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) = default;

        NavSystem* system = nullptr;
        int crowdIndex = -1;
        bool pending = false;
        uint64_t requestSeq = 0;
        bool hasDestination = false;
        Vector3 destination;
        // The destination's nearest polygon and point, found when it was set,
        // good while the mesh (its version) stays.
        uint64_t destinationRef = 0;
        float destinationOnMesh[3] = {0, 0, 0};
        uint64_t destinationMesh = 0;
        bool hasPath = false;
        NavPathStatus status = NavPathStatus::Complete;
        bool truncated = false;  // the path stops short because it was too long
        bool arrived = false;
        Vector3 meshPosition;
        Vector3 velocity;
        Vector3 pathEnd;
        Vector3 lastWritten;
        float estimate = 0;         // remaining distance from the steering corners
        bool estimateExact = true;  // the path end is among those corners
        uint64_t cornersStamp = 0;  // frame stamp of `corners`
        std::vector<Vector3> corners;
        bool warnedOffMesh = false;
    };
    Runtime rt_;
};

}  // namespace eng
