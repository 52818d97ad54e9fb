/*
 * Owns the navigation mesh in use and moves the agents on it. A mesh comes from build, which tries
 * the kept builds, then the stored files, then a real build, or from buildAsync, whose results
 * processBuilds collects; both end in install, which swaps the mesh and makes a new Detour crowd.
 * A frame places agents, answers path requests within a search budget, sets speeds, updates the
 * crowd and copies the result back. Agents know their crowd slot by index and the crowd points
 * into the mesh, so a swap makes every index, corridor and polygon reference stale.
 */
#include "engine/nav/nav_system.h"

#include <DetourCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/nav/nav_internal.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_store.h"

namespace eng {

using nav_detail::fromDt;
using nav_detail::toDt;

namespace {

// Polygons of an agent's corridor (the crowd's corridors hold fewer than 256).
constexpr int kAgentPathPolys = 255;
// A full crowd is replaced by one twice as large: 64, 128, 256 and so on, up to kMaxCrowd.
constexpr int kInitialCrowd = 64;
constexpr int kMaxCrowd = 4096;
// Within this of the path end an agent has arrived and reads 0 remaining.
constexpr float kArriveEpsilon = 0.05f;
// An arrived agent pushed this much farther than its stopping distance walks back.
constexpr float kResumeMargin = 0.25f;
// Slowest braking speed before arrival, so the last centimetres do not crawl.
constexpr float kMinBrakeSpeed = 0.2f;
// Top speed given to halted agents: below the crowd's rest threshold, so they stand.
constexpr float kHaltSpeed = 5e-5f;
// A new destination this close to the end of a complete path moves its end
// instead of searching again.
constexpr float kRetargetDistance = 1.5f;

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The finite test has to come first: comparisons with NaN are false, so NaN would pass through the
// clamp unchanged. An infinity gives the fallback too, not the nearer limit.
float clampFinite(float v, float lo, float hi, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

// Distance the agent brakes to: a little inside its stopping distance, so that
// "remaining < stoppingDistance" becomes true on arrival.
float stopTarget(float s) {
    // A stopping distance of 0.05 gives 0, 0.5 gives 0.4 (the fixed 0.1 off) and 2 gives 1.8 (a
    // tenth off). From 0.1 upwards the result cannot fall below 0.
    if (s < 0.1f) return 0.0f;
    return s - std::max(0.1f, 0.1f * s);
}

// Boxes that merely touch count as intersecting, so a flat source lying exactly on a face of the
// build box is included.
bool intersects(const Bounds& a, const Bounds& b) {
    Vector3 amin = a.min(), amax = a.max(), bmin = b.min(), bmax = b.max();
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
           amax.z >= bmin.z;
}

// Set at start-up, before any engine runs.
std::filesystem::path& storeFolderSetting() {
    // A static inside the function is made on first use, so the folder can be set however early
    // the call comes.
    static std::filesystem::path folder;
    return folder;
}
// Used only beside a main folder: build opens a store only when storeFolderSetting is not empty.
std::filesystem::path& packagedFolderSetting() {
    static std::filesystem::path folder;
    return folder;
}

// One FNV-1a run that continues from h, so several pieces can be chained into one hash; the order
// of the calls is part of the result.
void hashBytes(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
}

}  // namespace

// The state behind NavSystem. The crowd points into the mesh, so the mesh must outlive it: crowd
// is declared after mesh and is therefore destroyed before it, and install keeps the old mesh
// until the old crowd is gone.
struct NavSystem::Impl {
    NavMeshDataPtr mesh;
    const void* meshOwner = nullptr;
    // Goes up with every install, also when the mesh is taken away. A polygon reference is good
    // only for the version it was found on.
    uint64_t version = 0;
    nav_detail::CrowdHandle crowd;
    int crowdCapacity = kInitialCrowd;
    std::vector<NavMeshAgent*> agents;
    std::vector<NavMeshSource*> sources;

    // One build under way. `cancelled` is this side's mark that the result must be dropped;
    // `cancel` is the flag the builder reads, shared so that it lives as long as either side holds
    // it.
    struct Job {
        uint64_t id = 0;
        const void* owner = nullptr;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::future<NavBuildResult> future;
        BuildCallback onInstalled;
        bool cancelled = false;
    };
    std::vector<Job> jobs;
    uint64_t nextJob = 1;

    // The last few meshes built in place (scene loads): a battle map is fixed
    // data, so loading it again finds the same geometry and reuses its mesh.
    struct CachedBuild {
        NavBuildInput input;
        NavBuildSettings settings;
        NavMeshDataPtr mesh;
        // The value of buildUse when this entry was last made or reused; the entry with the
        // smallest is dropped when the cache is full.
        uint64_t used = 0;
    };
    static constexpr size_t kCachedBuilds = 6;
    std::vector<CachedBuild> built;
    uint64_t buildUse = 0;
    int cacheHits = 0;
    int storeHits = 0;
    // The last mesh file being written (one at a time, off the main thread).
    std::future<std::string> storing;
    void collectStoring(bool wait);
    void store(const NavMeshStore& st, uint64_t key, const NavMeshData& mesh, const NavBuildInput& input);
    // Numbers path requests in the order they are made; onFrame serves the smallest first.
    uint64_t nextRequest = 1;
    // Starts at 1 and only grows, so a cornersStamp of 0 never matches it and marks an agent's
    // corners as out of date.
    uint64_t stamp = 1;
    FrameStats stats;

    std::vector<NavMeshAgent*> waiting;  // the frame's path requests (kept for its room)
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(nav_detail::kMaxPathPolys);
    std::vector<float> straight = std::vector<float>(nav_detail::kMaxPathPolys * 3);

    dtNavMeshQuery* query() const { return mesh ? mesh->impl().query.get() : nullptr; }
    const dtQueryFilter* filter() const { return mesh ? &mesh->impl().filter : nullptr; }
    // Null when there is no crowd or the agent has no slot in it. The pointer must not be kept
    // across a call that may rebuild the crowd, such as place.
    dtCrowdAgent* crowdAgent(const NavMeshAgent& a) const {
        return crowd && a.rt_.crowdIndex >= 0 ? crowd->getEditableAgent(a.rt_.crowdIndex) : nullptr;
    }

    void createCrowd();
    bool place(NavMeshAgent& a, const Vector3& at);
    void unplace(NavMeshAgent& a);
    void writeTransform(NavMeshAgent& a);
    void requestAgain(NavMeshAgent& a);
    void rebuildCrowd(int capacity);
    dtCrowdAgentParams params(const NavMeshAgent& a, float maxSpeed, bool avoid) const;
    // Searched means a full search was spent, also when it found nothing; Done means the request
    // was settled without one; Deferred leaves it pending for a later frame.
    enum class Step { Done, Searched, Deferred };
    Step computePath(NavMeshAgent& a, bool allowSearch);
    void failPath(NavMeshAgent& a);
    void refreshEstimate(NavMeshAgent& a);
    void applyMotion(NavMeshAgent& a);
    void readBack(NavMeshAgent& a, float dt);
    const std::vector<Vector3>& fullCorners(const NavMeshAgent& a);
};

// ---------------------------------------------------------------- stored meshes

void NavSystem::Impl::collectStoring(bool wait) {
    // get() empties the future, so each problem is logged once and a later call finds nothing to
    // collect. The logging is done here because the write itself must not log from a worker
    // thread.
    if (!storing.valid()) return;
    if (!wait && storing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const std::string problem = storing.get();
    if (!problem.empty()) log::warning("navigation: ", problem);
}

void NavSystem::Impl::store(const NavMeshStore& st, uint64_t key, const NavMeshData& mesh,
                            const NavBuildInput& input) {
    std::string bytes = NavMeshStore::encode(mesh, key, input);
    if (bytes.empty()) return;
    // The previous write is collected before its future is replaced. Assigning over a future from
    // std::async would wait for the thread anyway, and its problem would be lost.
    collectStoring(true);
    // The work owns its copies of the store, the key and the bytes, so it shares nothing with this
    // object or the mesh. An exception is turned into text, as it would otherwise be thrown again
    // out of get() in collectStoring.
    auto work = [st, key, bytes = std::move(bytes)]() -> std::string {
        try {
            return st.write(key, bytes);
        } catch (const std::exception& e) {  // out of memory, a path that cannot be formed
            return std::string("cannot store a navigation mesh: ") + e.what();
        }
    };
    try {
        storing = std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
        storing = std::async(std::launch::deferred, std::move(work));
        collectStoring(true);
    }
}

// ---------------------------------------------------------------- crowd upkeep

void NavSystem::Impl::createCrowd() {
    // The crowd stays null without a mesh or with an empty one. Callers must test it afterwards.
    crowd.reset();
    if (!mesh || mesh->empty()) return;
    // The crowd sizes its neighbour grid by the largest radius when it is made, so every
    // registered agent is measured first, with the same clamp that params uses.
    float maxRadius = std::max(0.5f, mesh->settings().agentRadius);
    for (NavMeshAgent* a : agents)
        maxRadius = std::max(maxRadius, clampFinite(a->radius, 0.05f, 10.0f, 0.4f));
    crowd.reset(dtAllocCrowd());
    if (!crowd || !crowd->init(crowdCapacity, maxRadius, mesh->impl().mesh.get())) {
        log::error("navigation: the crowd could not be created");
        crowd.reset();
        return;
    }
    crowd->getEditableFilter(0)->setIncludeFlags(nav_detail::kWalkFlag);
    // Avoidance qualities Low..High (index = NavAvoidance - 1).
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    // Every pass copies set 0, which the first pass has already changed. That does no harm because
    // each changed field is written anew in every pass.
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p;
        std::memcpy(&p, crowd->getObstacleAvoidanceParams(0), sizeof(p));
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        crowd->setObstacleAvoidanceParams(i, &p);
    }
}

// Speed and avoidance come from the caller and not from the agent, because a halted agent gets
// kHaltSpeed and avoids nobody whatever its own settings say. Settings that are not finite fall
// back to plain values before Detour gets them.
dtCrowdAgentParams NavSystem::Impl::params(const NavMeshAgent& a, float maxSpeed, bool avoid) const {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = clampFinite(a.radius, 0.05f, 10.0f, 0.4f);
    p.height = clampFinite(a.height, 0.1f, 20.0f, 1.8f);
    p.maxAcceleration = clampFinite(a.acceleration, 0.0f, 1000.0f, 8.0f);
    p.maxSpeed = maxSpeed;
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    int quality = static_cast<int>(a.avoidance);
    if (avoid && quality > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // Avoidance 1 to 4 picks set 0 to 3. Avoidance 0 also lands on set 0, which is then not used
    // because the flag above is missing.
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(quality - 1, 0, 3));
    p.queryFilterType = 0;
    p.userData = const_cast<NavMeshAgent*>(&a);
    return p;
}

// Gives the agent a crowd slot at the mesh point nearest to `at`, halted until applyMotion sets
// its speed. The agent must not hold a slot already, since its index is overwritten and the old
// slot would never be freed. On false it is left without one.
bool NavSystem::Impl::place(NavMeshAgent& a, const Vector3& at) {
    auto& rt = a.rt_;
    if (!crowd) return false;
    float nearest[3];
    if (!mesh->impl().nearest(at, nearest)) return false;
    dtCrowdAgentParams p = params(a, kHaltSpeed, false);
    int idx = crowd->addAgent(nearest, &p);
    if (idx < 0 && crowdCapacity < kMaxCrowd) {
        // The rebuild places every registered agent again, normally this one too, through a nested
        // call of this method. The index has to be tested afterwards, or the agent would take a
        // second slot.
        rebuildCrowd(crowdCapacity * 2);
        if (rt.crowdIndex >= 0) return true;  // placed by the rebuild
        if (crowd) idx = crowd->addAgent(nearest, &p);
    }
    if (idx < 0) {
        log::warning("navigation: too many agents, '", a.name(), "' left off the mesh");
        return false;
    }
    rt.crowdIndex = idx;
    rt.meshPosition = fromDt(nearest);
    rt.velocity = Vector3::zero();
    rt.warnedOffMesh = false;
    rt.cornersStamp = 0;
    writeTransform(a);
    return true;
}

// Frees the slot but leaves the path and destination alone; each caller decides what becomes of
// them. Calling it for an agent without a slot only zeroes its velocity.
void NavSystem::Impl::unplace(NavMeshAgent& a) {
    auto& rt = a.rt_;
    if (crowd && rt.crowdIndex >= 0) crowd->removeAgent(rt.crowdIndex);
    rt.crowdIndex = -1;
    rt.velocity = Vector3::zero();
}

void NavSystem::Impl::writeTransform(NavMeshAgent& a) {
    auto& rt = a.rt_;
    if (!a.updatePosition) return;
    a.transform().setPosition(rt.meshPosition + Vector3::up() * a.baseOffset);
    // Read back from the transform instead of reusing the sum, so that rounding on the way is not
    // taken by onFrame for a move from outside.
    rt.lastWritten = a.transform().position();
}

// Asks for the present destination once more, at the back of the queue because it gets a new
// number. Without a destination nothing happens, so callers need not check.
void NavSystem::Impl::requestAgain(NavMeshAgent& a) {
    auto& rt = a.rt_;
    if (!rt.hasDestination) return;
    rt.pending = true;
    rt.requestSeq = nextRequest++;
}

// A new crowd (another mesh, or more room): everyone is placed again where they
// stood, keeps their speed and asks for their destination again.
void NavSystem::Impl::rebuildCrowd(int capacity) {
    struct Saved {
        NavMeshAgent* agent;
        bool placed;
        Vector3 at;
        Vector3 velocity;
    };
    std::vector<Saved> saved;
    saved.reserve(agents.size());
    for (NavMeshAgent* a : agents) {
        bool placed = a->rt_.crowdIndex >= 0;
        Vector3 at = placed ? a->rt_.meshPosition : a->transform().position() - Vector3::up() * a->baseOffset;
        saved.push_back({a, placed, at, a->rt_.velocity});
        // Cleared for everyone before the new crowd exists: an old index could name another
        // agent's slot there, and place relies on -1 to see who is still without one.
        a->rt_.crowdIndex = -1;
    }
    // The size is held between 64 and 4096 and doubled until the registered agents fit: 100 agents
    // with a request for 64 give 128. Beyond 4096 agents, the rest find no slot and place warns
    // about them.
    crowdCapacity = std::min(std::max(capacity, kInitialCrowd), kMaxCrowd);
    while (crowdCapacity < static_cast<int>(agents.size()) && crowdCapacity < kMaxCrowd) crowdCapacity *= 2;
    createCrowd();
    for (Saved& s : saved) {
        auto& rt = s.agent->rt_;
        rt.cornersStamp = 0;
        rt.arrived = false;
        if (crowd && place(*s.agent, s.at)) {
            // place has just set the velocity to zero, so the saved one goes back in afterwards,
            // both in the crowd and in the agent's own copy.
            if (dtCrowdAgent* ag = crowdAgent(*s.agent)) toDt(s.velocity, ag->vel);
            rt.velocity = s.velocity;
            rt.hasPath = false;
            requestAgain(*s.agent);
            continue;
        }
        // Off the new mesh: no path until a mesh covers the agent again.
        rt.hasPath = false;
        // hasDestination is kept on purpose: when onFrame manages to place the agent later,
        // requestAgain takes the destination up again.
        rt.pending = false;
        if (rt.hasDestination) rt.status = NavPathStatus::Invalid;
    }
}

// ---------------------------------------------------------------- paths

void NavSystem::Impl::failPath(NavMeshAgent& a) {
    // Ends the request and the path, but keeps hasDestination, so that a new mesh or a new
    // placement can try the same destination again. The estimate is an exact 0, as there is no
    // path left to measure.
    auto& rt = a.rt_;
    rt.pending = false;
    rt.hasPath = false;
    rt.status = NavPathStatus::Invalid;
    rt.arrived = false;
    rt.estimate = 0;
    rt.estimateExact = true;
    if (crowd && rt.crowdIndex >= 0) crowd->resetMoveTarget(rt.crowdIndex);
}

// Adds the leg from the agent to its first corner and the legs between the corners the crowd
// holds; legs of 2, 3 and 1 give 6. The crowd holds only the next few corners, so the sum is the
// whole rest of the path only when the last one is flagged as the end. Otherwise it falls short,
// and estimateExact says so.
void NavSystem::Impl::refreshEstimate(NavMeshAgent& a) {
    auto& rt = a.rt_;
    const dtCrowdAgent* ag = crowdAgent(a);
    if (!ag || !rt.hasPath) {
        rt.estimate = 0;
        rt.estimateExact = true;
        return;
    }
    if (ag->ncorners == 0) {
        rt.estimate = 0;
        rt.estimateExact = true;
        return;
    }
    float sum = dtVdist(ag->npos, &ag->cornerVerts[0]);
    for (int i = 1; i < ag->ncorners; ++i)
        sum += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
    rt.estimate = sum;
    rt.estimateExact = (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
}

// Computes one pending request. A request that needs a full search while
// `allowSearch` is false stays pending (Deferred).
NavSystem::Impl::Step NavSystem::Impl::computePath(NavMeshAgent& a, bool allowSearch) {
    auto& rt = a.rt_;
    dtCrowdAgent* ag = crowdAgent(a);
    dtNavMeshQuery* q = query();
    if (!ag || !q) return Step::Done;
    float end[3];
    dtPolyRef endRef = 0;
    // A polygon reference means nothing on another mesh, so a destination carried over a swap is
    // looked up again from its world position.
    if (rt.destinationMesh == version && rt.destinationRef) {
        // Found when the destination was set, on this same mesh.
        endRef = static_cast<dtPolyRef>(rt.destinationRef);
        dtVcopy(end, rt.destinationOnMesh);
    } else {
        endRef = mesh->impl().nearest(rt.destination, end);
    }
    if (!endRef) {
        failPath(a);
        return Step::Done;
    }
    // A destination that moved a little (a chased target): slide the path's end.
    if (rt.hasPath && rt.status == NavPathStatus::Complete && !rt.truncated &&
        ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0 &&
        Vector3::distance(fromDt(end), rt.pathEnd) < kRetargetDistance) {
        // The slide moves over the surface from the old end and may stop at an edge or on another
        // polygon. It counts only if it ended on the wanted polygon within 1 cm of the point;
        // otherwise the full search below replaces the corridor.
        if (ag->corridor.moveTargetPosition(end, q, filter()) && ag->corridor.getLastPoly() == endRef &&
            dtVdist(ag->corridor.getTarget(), end) < 0.01f) {
            // The crowd keeps its own record of the target beside the corridor and goes by it when
            // it checks or replans a path, so both must name the same point.
            ag->targetRef = endRef;
            dtVcopy(ag->targetPos, ag->corridor.getTarget());
            rt.pending = false;
            rt.pathEnd = fromDt(ag->corridor.getTarget());
            rt.arrived = false;
            rt.cornersStamp = 0;
            ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                                    DT_CROWDAGENT_MAX_CORNERS, q, filter());
            refreshEstimate(a);
            return Step::Done;
        }
    }
    if (!allowSearch) return Step::Deferred;

    // The search starts from the corridor's first polygon, the one the agent stands on. When the
    // goal cannot be reached, Detour returns the path to the closest polygon it found and still
    // reports success, which is why the last polygon is compared with endRef below.
    dtPolyRef startRef = ag->corridor.getFirstPoly();
    int count = 0;
    dtStatus st =
        q->findPath(startRef, endRef, ag->npos, end, filter(), polys.data(), &count, kAgentPathPolys);
    if (dtStatusFailed(st) || count == 0) {
        failPath(a);
        return Step::Searched;
    }
    const bool reached = polys[count - 1] == endRef;
    float target[3] = {end[0], end[1], end[2]};
    // The path stops short of the goal, so the target is pulled onto its last polygon; a
    // corridor's target has to lie in the polygon it ends with.
    if (!reached) q->closestPointOnPoly(polys[count - 1], end, target, nullptr);
    // From here the agent is put by hand into the state the crowd reaches after a finished request
    // of its own. The path can thus be followed in this frame's update, without passing through
    // the crowd's path queue.
    ag->corridor.setCorridor(target, polys.data(), count);
    ag->boundary.reset();
    ag->partial = !reached;
    ag->targetRef = polys[count - 1];
    dtVcopy(ag->targetPos, target);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                            DT_CROWDAGENT_MAX_CORNERS, q, filter());
    rt.pending = false;
    rt.hasPath = true;
    rt.status = reached ? NavPathStatus::Complete : NavPathStatus::Partial;
    // Tells a search that ran out of nodes or room from one whose goal cannot be reached. Only the
    // first is worth continuing, which applyMotion does near the end of the path.
    rt.truncated =
        !reached && (dtStatusDetail(st, DT_OUT_OF_NODES) || dtStatusDetail(st, DT_BUFFER_TOO_SMALL));
    rt.pathEnd = fromDt(target);
    rt.arrived = false;
    rt.cornersStamp = 0;
    refreshEstimate(a);
    return Step::Searched;
}

// ---------------------------------------------------------------- motion

void NavSystem::Impl::applyMotion(NavMeshAgent& a) {
    auto& rt = a.rt_;
    dtCrowdAgent* ag = crowdAgent(a);
    if (!ag) return;
    // A truncated path is continued before its end is reached.
    if (rt.hasPath && rt.truncated && !rt.pending && rt.estimateExact && rt.estimate < 5.0f) requestAgain(a);

    const bool following = rt.hasPath && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    const float stopping = clampFinite(a.stoppingDistance, 0.0f, 1e4f, 0.0f);
    const float target = stopTarget(stopping);
    if (following) {
        // Arriving and setting off again have different limits, so that a small push does not make
        // the agent flicker between them. With a stopping distance of 1 the target is 0.9: the
        // agent arrives at 0.95 or less and walks again only beyond 1 + 0.25 = 1.25.
        if (!rt.arrived && rt.estimateExact && rt.estimate <= target + kArriveEpsilon && !rt.truncated) {
            rt.arrived = true;
        } else if (rt.arrived &&
                   (!rt.estimateExact ||
                    rt.estimate > std::max(stopping, target + kArriveEpsilon) + kResumeMargin)) {
            rt.arrived = false;
        }
    }
    const float topSpeed = clampFinite(a.speed, 0.0f, 1000.0f, 0.0f);
    const bool moving = following && !a.isStopped && topSpeed > 0.0f && !rt.arrived;
    float speed = kHaltSpeed;
    if (moving) {
        speed = topSpeed;
        const float accel = clampFinite(a.acceleration, 0.0f, 1000.0f, 0.0f);
        if (a.autoBraking && rt.estimateExact && accel > 0.0f) {
            // The speed from which the agent can just stop in the distance left, the root of 2ad:
            // with an acceleration of 8 and 1 m to go it is 4. The floor is itself limited to
            // topSpeed, so a very slow agent is not sped up by braking.
            float brake = std::sqrt(2.0f * accel * std::max(0.0f, rt.estimate - target));
            speed = std::min(speed, std::max(brake, std::min(kMinBrakeSpeed, topSpeed)));
        }
    }
    dtCrowdAgentParams p = params(a, speed, moving);
    const dtCrowdAgentParams& cur = ag->params;
    // The parameters are handed over only when one of them changed. Those not compared are
    // constants, the agent's own pointer or ranges derived from the radius, so they cannot differ
    // on their own.
    if (cur.radius != p.radius || cur.height != p.height || cur.maxAcceleration != p.maxAcceleration ||
        cur.maxSpeed != p.maxSpeed || cur.updateFlags != p.updateFlags ||
        cur.obstacleAvoidanceType != p.obstacleAvoidanceType) {
        crowd->updateAgentParameters(rt.crowdIndex, &p);
    }
}

void NavSystem::Impl::readBack(NavMeshAgent& a, float dt) {
    auto& rt = a.rt_;
    const dtCrowdAgent* ag = crowdAgent(a);
    if (!ag) return;
    rt.meshPosition = fromDt(ag->npos);
    rt.velocity = fromDt(ag->vel);
    // The corners were measured from the position before this update.
    rt.cornersStamp = 0;
    writeTransform(a);
    if (a.updateRotation && dt > 0) {
        Vector3 flat{rt.velocity.x, 0, rt.velocity.z};
        // Below a speed of 0.1 (0.01 squared) the agent keeps its heading, as the direction of so
        // small a velocity is mostly jitter. Height is left out so that slopes do not tilt the
        // agent.
        if (flat.sqrMagnitude() > 0.01f) {
            float step = clampFinite(a.angularSpeed, 0.0f, 1e5f, 0.0f) * dt;
            Quaternion want = Quaternion::lookRotation(flat);
            a.transform().setRotation(Quaternion::rotateTowards(a.transform().rotation(), want, step));
        }
    }
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED && rt.hasPath) failPath(a);
    refreshEstimate(a);
}

// The whole rest of the path, computed when first asked for in a frame.
const std::vector<Vector3>& NavSystem::Impl::fullCorners(const NavMeshAgent& a) {
    // The corners are a cache inside the agent, so it is written even through a const agent. The
    // returned reference is to that cache and changes with the next refill.
    auto& rt = const_cast<NavMeshAgent&>(a).rt_;
    if (rt.cornersStamp == stamp) return rt.corners;
    rt.corners.clear();
    // Stamped before the early returns, so that an empty or failed result is remembered as well
    // and not computed again for every question in the same frame.
    rt.cornersStamp = stamp;
    const dtCrowdAgent* ag = crowdAgent(a);
    dtNavMeshQuery* q = query();
    if (!ag || !q || !rt.hasPath || ag->corridor.getPathCount() == 0) return rt.corners;
    int n = 0;
    if (dtStatusFailed(q->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                           ag->corridor.getPathCount(), straight.data(), nullptr, nullptr, &n,
                                           nav_detail::kMaxPathPolys, 0)))
        return rt.corners;
    for (int i = 0; i < n; ++i) rt.corners.push_back(fromDt(&straight[i * 3]));
    return rt.corners;
}

// ---------------------------------------------------------------- system

NavSystem::NavSystem() : impl_(std::make_unique<Impl>()) {}

NavSystem::~NavSystem() {
    impl_->collectStoring(true);
    // All jobs are flagged before any is waited for, so the threads wind down side by side and not
    // one after another.
    for (auto& j : impl_->jobs) j.cancel->store(true);
    impl_->jobs.clear();  // waits for the threads, which stop at their next tile
    for (NavMeshAgent* a : impl_->agents) {
        // Agents and sources may outlive the system, so their pointers back to it are cleared.
        a->rt_.system = nullptr;
        a->rt_.crowdIndex = -1;
    }
    for (NavMeshSource* s : impl_->sources) s->registry_ = nullptr;
    impl_->crowd.reset();
}

NavSystem& NavSystem::get() {
    return Engine::get().system<NavSystem>();
}

// Unlike get, this returns null when there is no engine or no navigation system, which suits
// callers that may run during shutdown.
NavSystem* NavSystem::find() {
    Engine* e = Engine::current();
    return e ? e->findSystem<NavSystem>() : nullptr;
}

const NavMeshDataPtr& NavSystem::mesh() const {
    return impl_->mesh;
}
bool NavSystem::hasMesh() const {
    return impl_->mesh && !impl_->mesh->empty();
}
uint64_t NavSystem::meshVersion() const {
    return impl_->version;
}
size_t NavSystem::sourceCount() const {
    return impl_->sources.size();
}
size_t NavSystem::agentCount() const {
    return impl_->agents.size();
}

const NavSystem::FrameStats& NavSystem::lastFrameStats() const { return impl_->stats; }

size_t NavSystem::placedAgentCount() const {
    size_t n = 0;
    for (NavMeshAgent* a : impl_->agents) n += a->rt_.crowdIndex >= 0 ? 1 : 0;
    return n;
}

void NavSystem::install(NavMeshDataPtr mesh, const void* owner) {
    Impl& m = *impl_;
    // The old crowd points into the old mesh: keep that alive until the crowd is gone.
    NavMeshDataPtr previous = std::move(m.mesh);
    m.mesh = std::move(mesh);
    // A missing mesh has no owner, so a later releaseOwner by the former one does not clear a
    // second time.
    m.meshOwner = m.mesh ? owner : nullptr;
    ++m.version;
    m.rebuildCrowd(m.crowdCapacity);
}

void NavSystem::clear() {
    install(nullptr);
}

void NavSystem::registerSource(NavMeshSource* s) {
    impl_->sources.push_back(s);
}

void NavSystem::unregisterSource(NavMeshSource* s) {
    std::erase(impl_->sources, s);
}

// Copies the geometry of the active sources that touch the box, or of all active ones without a
// box. The tests for taking a source must stay the same as in sourcesSignature, or a change to a
// source used here could go unnoticed there.
NavBuildInput NavSystem::collectSources(const Bounds* box) const {
    NavBuildInput in;
    if (box) in.box = *box;
    for (NavMeshSource* s : impl_->sources) {
        if (!s->isActiveAndEnabled() || !s->mesh) continue;
        if (box && !intersects(s->worldBounds(), *box)) continue;
        size_t skipped = in.addMesh(*s->mesh, s->transform().localToWorldMatrix(), s->area);
        // The warning is given once per source, since a surface may collect the same sources again
        // many times.
        if (skipped && !s->warned_) {
            s->warned_ = true;
            log::warning("navigation source '", s->name(), "': ", skipped, " broken triangles skipped");
        }
    }
    return in;
}

// A cheap fingerprint for frequent checks: it hashes addresses, array sizes, area and matrix, not
// the vertices. Moving, showing, hiding or swapping a source changes it, while editing vertices in
// place with the same counts does not. Because of the addresses and the registration order it
// means something only within this run, unlike the key of NavMeshStore.
uint64_t NavSystem::sourcesSignature(const Bounds* box) const {
    uint64_t h = 1469598103934665603ULL;
    for (NavMeshSource* s : impl_->sources) {
        if (!s->isActiveAndEnabled() || !s->mesh) continue;
        if (box && !intersects(s->worldBounds(), *box)) continue;
        const Mesh* mesh = s->mesh.get();
        size_t sizes[2] = {mesh->positions.size(), mesh->indices.size()};
        hashBytes(h, &s, sizeof(s));
        hashBytes(h, &mesh, sizeof(mesh));
        hashBytes(h, sizes, sizeof(sizes));
        hashBytes(h, &s->area, sizeof(s->area));
        hashBytes(h, s->transform().localToWorldMatrix().data(), sizeof(float) * 16);
    }
    return h;
}

NavMeshDataPtr NavSystem::build(const NavBuildSettings& settings, const Bounds* box, const void* owner) {
    // Jobs this owner still has under way hold older geometry; left alone, one could finish later
    // and replace the mesh made here.
    if (owner) {
        for (auto& j : impl_->jobs)
            if (j.owner == owner) cancelBuild(j.id);
    }
    impl_->collectStoring(false);
    NavBuildSettings s = settings.sanitized();
    NavBuildInput input = collectSources(box);
    auto& cache = impl_->built;
    for (Impl::CachedBuild& c : cache) {
        // The whole input is compared, not a hash, so a hit is exact. The short comparison of
        // settings goes first.
        if (c.settings != s || c.input != input) continue;
        c.used = ++impl_->buildUse;
        ++impl_->cacheHits;
        // A reused mesh is installed like a new one: the version rises and the crowd is made
        // again, even if the same mesh was already in use.
        install(c.mesh, owner);
        return impl_->mesh;
    }
    // Puts a mesh in the cache and in use. It moves `input` away, so it has to be the last step
    // that needs it. When six builds are kept, the one unused for longest makes room.
    auto keep = [&](const NavMeshDataPtr& mesh) {
        if (cache.size() >= Impl::kCachedBuilds)
            cache.erase(std::min_element(cache.begin(), cache.end(),
                                         [](const auto& a, const auto& b) { return a.used < b.used; }));
        cache.push_back({std::move(input), s, mesh, ++impl_->buildUse});
        install(mesh, owner);
        return impl_->mesh;
    };
    std::optional<NavMeshStore> store;
    uint64_t key = 0;
    if (!storeFolderSetting().empty()) {
        store.emplace(storeFolderSetting(), packagedFolderSetting());
        key = NavMeshStore::key(input, s);
        std::string problem;
        NavMeshDataPtr stored = store->load(key, input, s, problem);
        if (!problem.empty()) log::warning("navigation: ", problem, stored ? "" : "; building it again");
        if (stored) {
            ++impl_->storeHits;
            return keep(stored);
        }
    }
    NavBuildResult result = NavMeshBuilder::build(input, s);
    for (const std::string& msg : result.messages) log::warning("navigation build: ", msg);
    // An empty result is installed, but neither cached nor stored, so the same input is built
    // again next time.
    if (!result.mesh || result.mesh->empty()) {
        log::warning("navigation: no walkable surface in the built region (", input.triangleCount(),
                     " triangles)");
        install(result.mesh, owner);
        return impl_->mesh;
    }
    // This must come before keep, which moves `input` away. The encoding happens here on the
    // calling thread; only the writing of the bytes is handed over.
    if (store) impl_->store(*store, key, *result.mesh, input);
    return keep(result.mesh);
}

int NavSystem::reusedBuilds() const {
    return impl_->cacheHits;
}

void NavSystem::setStoreFolder(const std::filesystem::path& folder) {
    storeFolderSetting() = folder;
}

std::filesystem::path NavSystem::storeFolder() {
    return storeFolderSetting();
}

void NavSystem::setPackagedFolder(const std::filesystem::path& folder) {
    packagedFolderSetting() = folder;
}

int NavSystem::storedBuilds() const {
    return impl_->storeHits;
}

void NavSystem::finishStoring() {
    impl_->collectStoring(true);
}

uint64_t NavSystem::buildAsync(const NavBuildSettings& settings, const Bounds* box, const void* owner,
                               BuildCallback onInstalled) {
    Impl& m = *impl_;
    NavBuildSettings s = settings.sanitized();
    Impl::Job job;
    job.id = m.nextJob++;
    job.owner = owner;
    job.cancel = std::make_shared<std::atomic<bool>>(false);
    job.onInstalled = std::move(onInstalled);
    // The geometry is copied while the closure is made, on the calling thread, so the build never
    // reads live sources and `box` need only last for this call. The cancel flag is shared with
    // the job, which may be gone before the build ends.
    auto work = [input = collectSources(box), s, cancel = job.cancel]() {
        return NavMeshBuilder::build(input, s, cancel.get());
    };
    try {
        job.future = std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
        // No thread to be had: build when the result is collected.
        log::warning("navigation: no worker thread, building at the next frame");
        job.future = std::async(std::launch::deferred, std::move(work));
    }
    m.jobs.push_back(std::move(job));
    return m.jobs.back().id;
}

// A cancelled job may stay in the list until its thread has stopped, but no longer counts as
// pending, so a surface can start a new build at once.
bool NavSystem::buildPending(uint64_t id) const {
    for (const auto& j : impl_->jobs)
        if (j.id == id && !j.cancelled) return true;
    return false;
}

bool NavSystem::buildPending() const {
    for (const auto& j : impl_->jobs)
        if (!j.cancelled) return true;
    return false;
}

// Only marks the job, without waiting for it; processBuilds removes it later. The list keeps its
// size, which lets build, releaseOwner and onSceneUnloading call this while they walk through it.
void NavSystem::cancelBuild(uint64_t id) {
    for (auto& j : impl_->jobs) {
        if (j.id != id) continue;
        j.cancelled = true;
        j.cancel->store(true);
    }
}

void NavSystem::releaseOwner(const void* owner) {
    if (!owner) return;
    for (auto& j : impl_->jobs)
        if (j.owner == owner) cancelBuild(j.id);
    if (impl_->meshOwner == owner) clear();
}

void NavSystem::processBuilds(bool wait) {
    Impl& m = *impl_;
    for (size_t i = 0; i < m.jobs.size();) {
        Impl::Job& j = m.jobs[i];
        // A deferred build never reports a timeout, so it counts as ready, and get() below then
        // runs it on this thread.
        bool ready = wait || j.future.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
        if (!ready) {
            ++i;
            continue;
        }
        if (j.cancelled) {
            j.cancel->store(true);
            // A deferred build that was cancelled is never run.
            if (j.future.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) j.future.wait();
            m.jobs.erase(m.jobs.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        NavBuildResult result = j.future.get();
        // Everything still needed is taken out and the job erased before install and the callback.
        // The callback may start another build, which can move the list's storage and leave `j`
        // dangling.
        const void* owner = j.owner;
        BuildCallback done = std::move(j.onInstalled);
        m.jobs.erase(m.jobs.begin() + static_cast<std::ptrdiff_t>(i));
        for (const std::string& msg : result.messages) log::warning("navigation build: ", msg);
        if (result.cancelled || !result.mesh) continue;
        install(result.mesh, owner);
        if (done) done(impl_->mesh);
    }
}

void NavSystem::finishBuilds() {
    processBuilds(true);
}

void NavSystem::onInput() {
    if (!impl_->jobs.empty()) processBuilds(false);
}

void NavSystem::onSceneUnloading() {
    // Without this, a build of the old scene could finish later and be installed in the next one.
    for (auto& j : impl_->jobs) cancelBuild(j.id);
    clear();
}

// ---------------------------------------------------------------- agents

void NavSystem::addAgent(NavMeshAgent* a) {
    Impl& m = *impl_;
    if (a->rt_.system == this) return;
    if (a->rt_.system) a->rt_.system->removeAgent(a);
    a->rt_ = NavMeshAgent::Runtime();
    a->rt_.system = this;
    // The agent must be in the list before place is called, because place may rebuild the crowd,
    // and that places only the agents in the list.
    m.agents.push_back(a);
    if (m.crowd) m.place(*a, a->transform().position() - Vector3::up() * a->baseOffset);
}

void NavSystem::removeAgent(NavMeshAgent* a) {
    Impl& m = *impl_;
    if (a->rt_.system != this) return;
    m.unplace(*a);
    std::erase(m.agents, a);
    a->rt_ = NavMeshAgent::Runtime();
}

bool NavSystem::setDestination(NavMeshAgent& a, const Vector3& target) {
    Impl& m = *impl_;
    auto& rt = a.rt_;
    // A refusal leaves the earlier destination and path as they were. An agent with a slot implies
    // a crowd and so a mesh, which is why the mesh is used below without a test.
    if (!a.isActiveAndEnabled() || rt.crowdIndex < 0 || !finite(target)) return false;
    float nearest[3];
    const dtPolyRef ref = m.mesh->impl().nearest(target, nearest);
    if (!ref) return false;
    rt.destination = target;
    rt.destinationRef = ref;
    dtVcopy(rt.destinationOnMesh, nearest);
    rt.destinationMesh = m.version;
    rt.hasDestination = true;
    // The path itself is found in onFrame. Until then hasPath stays as it is, so an agent already
    // walking follows its old path.
    rt.pending = true;
    rt.requestSeq = m.nextRequest++;
    return true;
}

bool NavSystem::warp(NavMeshAgent& a, const Vector3& position) {
    Impl& m = *impl_;
    auto& rt = a.rt_;
    if (!a.isActiveAndEnabled() || !m.crowd || !finite(position)) return false;
    float nearest[3];
    // The new place is looked up before the old slot is given up, so a warp to a point off the
    // mesh changes nothing.
    if (!m.mesh->impl().nearest(position, nearest)) return false;
    m.unplace(a);
    rt.hasDestination = false;
    rt.pending = false;
    rt.hasPath = false;
    rt.status = NavPathStatus::Complete;
    rt.arrived = false;
    return m.place(a, position);
}

void NavSystem::resetPath(NavMeshAgent& a) {
    Impl& m = *impl_;
    auto& rt = a.rt_;
    rt.hasDestination = false;
    rt.pending = false;
    rt.hasPath = false;
    rt.status = NavPathStatus::Complete;
    rt.arrived = false;
    rt.estimate = 0;
    rt.estimateExact = true;
    if (m.crowd && rt.crowdIndex >= 0) m.crowd->resetMoveTarget(rt.crowdIndex);
}

float NavSystem::remainingDistance(const NavMeshAgent& a) {
    const auto& rt = a.rt_;
    float d = rt.estimate;
    // An inexact estimate covers only the next corners, so the whole path is measured instead, at
    // the cost of one straight-path query per frame at most while the path stays the same.
    if (!rt.estimateExact) {
        const std::vector<Vector3>& c = impl_->fullCorners(a);
        d = 0;
        for (size_t i = 1; i < c.size(); ++i) d += Vector3::distance(c[i - 1], c[i]);
    }
    return d <= kArriveEpsilon ? 0.0f : d;
}

// The next corner the crowd steers at. With no corners at hand, the end of the last path is given,
// which may be an old one.
Vector3 NavSystem::steeringTarget(const NavMeshAgent& a) {
    const dtCrowdAgent* ag = impl_->crowdAgent(a);
    if (ag && ag->ncorners > 0) return fromDt(&ag->cornerVerts[0]);
    return a.rt_.pathEnd;
}

std::vector<Vector3> NavSystem::corners(const NavMeshAgent& a) {
    return impl_->fullCorners(a);
}

bool NavSystem::calculatePath(const NavMeshAgent& a, const Vector3& target, NavMeshPath& path) const {
    if (!impl_->mesh) {
        path.clear();
        return false;
    }
    // An agent without a slot starts from its feet, found from its transform, so a path can be
    // asked for before it is placed.
    Vector3 from =
        a.rt_.crowdIndex >= 0 ? a.rt_.meshPosition : a.transform().position() - Vector3::up() * a.baseOffset;
    return impl_->mesh->calculatePath(from, target, path);
}

void NavSystem::onFrame() {
    Impl& m = *impl_;
    m.stats = FrameStats();
    if (m.agents.empty()) return;
    // Raised before the test for a crowd, so that cached corners also expire while there is none.
    ++m.stamp;
    if (!m.crowd) return;
    const float dt = Time::deltaTime();

    // Placement: newcomers, agents moved from outside, agents that lost the mesh.
    for (NavMeshAgent* a : m.agents) {
        auto& rt = a->rt_;
        const Vector3 feet = a->transform().position() - Vector3::up() * a->baseOffset;
        if (rt.crowdIndex < 0) {
            if (!m.place(*a, feet)) {
                if (!rt.warnedOffMesh) {
                    rt.warnedOffMesh = true;
                    log::warning("navigation agent '", a->name(),
                                 "' is not close enough to the navigation mesh");
                }
                continue;
            }
            m.requestAgain(*a);
            continue;
        }
        const dtCrowdAgent* ag = m.crowdAgent(*a);
        // The crowd marks an agent invalid when it can no longer find mesh beneath it. The slot is
        // freed here, and the branch above tries to place the agent again from the next frame on.
        if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
            m.unplace(*a);
            rt.hasPath = false;
            rt.pending = false;
            if (rt.hasDestination) rt.status = NavPathStatus::Invalid;
            continue;
        }
        // More than 1 mm away from the last written position (1e-6 squared) means that other code
        // moved the transform. The transform wins: the agent is placed at the new spot and its
        // path is searched again from there.
        if (a->updatePosition && (a->transform().position() - rt.lastWritten).sqrMagnitude() > 1e-6f) {
            m.unplace(*a);
            if (m.place(*a, feet)) {
                rt.hasPath = false;
                m.requestAgain(*a);
            }
        }
    }

    // Path requests, oldest first; a bounded number of full searches.
    std::vector<NavMeshAgent*>& waiting = m.waiting;
    waiting.clear();
    for (NavMeshAgent* a : m.agents)
        if (a->rt_.pending && a->rt_.crowdIndex >= 0) waiting.push_back(a);
    // A deferred request keeps its number, so it moves ahead of newer ones in the next frame and
    // cannot be passed over for ever.
    std::sort(waiting.begin(), waiting.end(),
              [](NavMeshAgent* x, NavMeshAgent* y) { return x->rt_.requestSeq < y->rt_.requestSeq; });
    int searches = 0;
    // At least one search is allowed even when the setting is 0 or negative, or requests that need
    // one would wait without end.
    const int budget = std::max(1, maxPathSearchesPerFrame);
    for (NavMeshAgent* a : waiting) {
        const bool hadPath = a->rt_.hasPath;
        // The loop goes on after the budget is spent, because a destination that moved only a
        // little is settled without a search.
        switch (m.computePath(*a, searches < budget)) {
            case Impl::Step::Searched: ++searches; break;
            case Impl::Step::Deferred: ++m.stats.deferredRequests; break;
            // Done also covers requests that failed or had nothing to work on. A path before and
            // after the call shows that its end was moved.
            case Impl::Step::Done: m.stats.pathEndMoves += hadPath && a->rt_.hasPath ? 1 : 0; break;
        }
    }
    m.stats.pathSearches = searches;

    // Speeds are set from the estimates of the last readBack or of this frame's new paths, so this
    // has to come after the requests and before the update. With a dt of 0 the crowd stands still,
    // but new paths are still read back.
    for (NavMeshAgent* a : m.agents)
        if (a->rt_.crowdIndex >= 0) m.applyMotion(*a);
    if (dt > 0) m.crowd->update(dt, nullptr);
    for (NavMeshAgent* a : m.agents)
        if (a->rt_.crowdIndex >= 0) m.readBack(*a, dt);
}

}  // namespace eng
