/*
 * Connects the agent component to NavSystem, which does the path finding and movement. Enabling
 * registers the agent; from then on requests go through rt_.system, and most getters read the
 * state kept in rt_. A null system or a negative crowdIndex means the agent is not simulated, and
 * the getters then fall back to the transform, zero or an empty result.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_system.h"

namespace eng {

NavMeshAgent::~NavMeshAgent() {
    // The system was handed a raw pointer to this agent, so it must let go before the memory does.
    if (rt_.system) rt_.system->removeAgent(this);
}

void NavMeshAgent::onEnable() {
    NavSystem::get().addAgent(this);
}

void NavMeshAgent::onDisable() {
    if (rt_.system) rt_.system->removeAgent(this);
}

void NavMeshAgent::onDestroy() {
    if (rt_.system) rt_.system->removeAgent(this);
}

bool NavMeshAgent::setDestination(const Vector3& target) {
    return rt_.system && rt_.system->setDestination(*this, target);
}

Vector3 NavMeshAgent::destination() const {
    if (rt_.hasDestination) return rt_.destination;
    return rt_.crowdIndex >= 0 ? rt_.meshPosition : transform().position();
}

bool NavMeshAgent::warp(const Vector3& position) {
    return rt_.system && rt_.system->warp(*this, position);
}

void NavMeshAgent::resetPath() {
    if (rt_.system) rt_.system->resetPath(*this);
}

bool NavMeshAgent::calculatePath(const Vector3& target, NavMeshPath& path) const {
    if (!rt_.system) {
        path.clear();
        return false;
    }
    return rt_.system->calculatePath(*this, target, path);
}

bool NavMeshAgent::pathPending() const {
    return rt_.pending;
}
bool NavMeshAgent::hasPath() const {
    return rt_.hasPath;
}
NavPathStatus NavMeshAgent::pathStatus() const {
    return rt_.status;
}

float NavMeshAgent::remainingDistance() const {
    // Tested before hasPath, because an agent still following its old path while a new one is
    // pending has both set, and the old distance would look like an answer to the new request.
    if (rt_.pending) return std::numeric_limits<float>::infinity();
    if (!rt_.hasPath || !rt_.system) return 0.0f;
    return rt_.system->remainingDistance(*this);
}

Vector3 NavMeshAgent::pathEndPosition() const {
    return rt_.hasPath ? rt_.pathEnd : nextPosition();
}

Vector3 NavMeshAgent::nextPosition() const {
    if (rt_.crowdIndex < 0) return transform().position();
    // meshPosition lies on the surface: height 2 with a baseOffset of 0.5 reads 2.5.
    return rt_.meshPosition + Vector3::up() * baseOffset;
}

Vector3 NavMeshAgent::steeringTarget() const {
    if (!rt_.system || !rt_.hasPath) return nextPosition();
    return rt_.system->steeringTarget(*this);
}

std::vector<Vector3> NavMeshAgent::pathCorners() const {
    if (!rt_.system || !rt_.hasPath) return {};
    return rt_.system->corners(*this);
}

Vector3 NavMeshAgent::velocity() const {
    return rt_.crowdIndex >= 0 ? rt_.velocity : Vector3::zero();
}

bool NavMeshAgent::isOnNavMesh() const {
    return rt_.crowdIndex >= 0;
}

void NavMeshAgent::inspect(Inspector& in) {
    in("speed", speed);
    in("angularSpeed", angularSpeed);
    in("acceleration", acceleration);
    in("stoppingDistance", stoppingDistance);
    in("autoBraking", autoBraking);
    in("isStopped", isStopped);
    in("radius", radius);
    in("height", height);
    in("baseOffset", baseOffset);
    in("updatePosition", updatePosition);
    in("updateRotation", updateRotation);
    // Edited as an integer and clamped to the enum's range, so 7 becomes 4 and -1 becomes 0.
    in.property(
        "avoidance", [&] { return static_cast<int>(avoidance); },
        [&](int v) { avoidance = static_cast<NavAvoidance>(v < 0 ? 0 : (v > 4 ? 4 : v)); });
    // Writing goes through setDestination and so requests a path; a refused target leaves the old
    // destination showing.
    in.property(
        "destination", [&] { return destination(); }, [&](const Vector3& v) { setDestination(v); });
    in.readOnly("pathPending", pathPending());
    in.readOnly("hasPath", hasPath());
    in.readOnly("pathStatus", std::string(toString(pathStatus())));
    in.readOnly("remainingDistance", remainingDistance());
    in.readOnly("isOnNavMesh", isOnNavMesh());
    in.readOnly("velocity", velocity());
    in.readOnly("nextPosition", nextPosition());
    in.readOnly("steeringTarget", steeringTarget());
}

}  // namespace eng
