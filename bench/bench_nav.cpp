// links: engine_nav engine_core
// Navigation costs: path queries on a 120 m battle map with ~60 obstacles, one
// frame of 50 agents, and mesh builds (a 40 x 40 m Climb floor, the whole map).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_store.h"
#include "engine/nav/nav_system.h"

namespace {

using namespace eng;

std::shared_ptr<Mesh> boxMesh(const Vector3& size) {
    auto m = std::make_shared<Mesh>();
    Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) m->positions.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (auto& f : faces) m->indices.insert(m->indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    return m;
}

struct Box {
    Vector3 center, size;
    NavArea area;
};

// A square floor of `side` metres with `obstacles` crates and walls (fixed seed).
std::vector<Box> layout(float side, int obstacles, uint64_t seed) {
    Random::seed(seed);
    std::vector<Box> boxes{{{0, -0.1f, 0}, {side, 0.2f, side}, NavArea::Walkable}};
    const float half = side * 0.5f - 4;
    for (int i = 0; i < obstacles; ++i) {
        bool wall = i % 3 == 0;
        Vector3 size = wall ? Vector3{Random::range(6.0f, 14.0f), 3, 1} : Vector3{Random::range(1.0f, 3.0f), 1.2f,
                                                                                     Random::range(1.0f, 3.0f)};
        if (wall && i % 2) std::swap(size.x, size.z);
        boxes.push_back({{Random::range(-half, half), size.y * 0.5f, Random::range(-half, half)}, size,
                         NavArea::NotWalkable});
    }
    // A ramp up to a platform, so the mesh has more than one level.
    boxes.push_back({{half - 4, 0.75f, half - 4}, {6, 1.5f, 6}, NavArea::Walkable});
    return boxes;
}

NavBuildInput input(const std::vector<Box>& boxes) {
    NavBuildInput in;
    for (const Box& b : boxes)
        in.addMesh(*boxMesh(b.size), Matrix4::trs(b.center, Quaternion::identity(), Vector3::one()), b.area);
    return in;
}

void scene(const std::vector<Box>& boxes) {
    for (const Box& b : boxes) {
        SceneObject* o = SceneObject::create("source");
        o->transform().setPosition(b.center);
        o->addComponent<NavMeshSource>(boxMesh(b.size), b.area);
    }
}

void BM_NavPathQuery120m(benchmark::State& state) {
    NavMeshDataPtr mesh = NavMeshBuilder::build(input(layout(120, 60, 11)), NavBuildSettings{}).mesh;
    Random::seed(3);
    std::vector<std::pair<Vector3, Vector3>> pairs;
    while (pairs.size() < 128) {
        NavMeshHit a = mesh->findRandomPoint({0, 0, 0}, 80), b = mesh->findRandomPoint({0, 0, 0}, 80);
        if (a && b && Vector3::distance(a.position, b.position) > 40) pairs.push_back({a.position, b.position});
    }
    NavMeshPath path;
    size_t i = 0, corners = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        mesh->calculatePath(p.first, p.second, path);
        corners += path.corners.size();
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = benchmark::Counter(static_cast<double>(corners) / static_cast<double>(i));
    state.counters["polygons"] = mesh->polygonCount();
}
BENCHMARK(BM_NavPathQuery120m);

// One engine frame with 50 agents on the 120 m map. Arg 0: every agent chases a
// moving target (destination set every frame, as chasing enemies do). Arg 1:
// agents wander to random points (new full searches as they arrive).
void BM_NavFrame50Agents(benchmark::State& state) {
    const bool wander = state.range(0) == 1;
    Engine engine;
    scene(layout(120, 60, 11));
    NavSystem& nav = NavSystem::get();
    nav.build();
    Random::seed(5);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 50; ++i) {
        SceneObject* o = SceneObject::create("enemy");
        o->transform().setPosition(nav.mesh()->findRandomPoint({0, 0, 0}, 50).position);
        agents.push_back(o->addComponent<NavMeshAgent>());
    }
    float t = 0;
    double searches = 0, moves = 0, frames = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        Vector3 target{std::cos(t * 0.3f) * 30, 0, std::sin(t * 0.3f) * 30};
        for (NavMeshAgent* a : agents) {
            if (!wander) {
                a->setDestination(target);
            } else if (!a->pathPending() && a->remainingDistance() < 0.5f) {
                a->setDestination(nav.mesh()->findRandomPoint(a->transform().position(), 40).position);
            }
        }
        engine.step(1.0f / 60.0f);
        searches += nav.lastFrameStats().pathSearches;
        moves += nav.lastFrameStats().pathEndMoves;
        ++frames;
    }
    state.counters["placed"] = static_cast<double>(nav.placedAgentCount());
    state.counters["searches"] = searches / frames;
    state.counters["endMoves"] = moves / frames;
}
BENCHMARK(BM_NavFrame50Agents)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One build of a Climb floor (40 x 40 m, a dozen obstacles); Arg = build threads.
void BM_NavBuildClimbFloor(benchmark::State& state) {
    NavBuildInput in = input(layout(40, 12, 21));
    NavBuildSettings s;
    s.buildThreads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        NavBuildResult r = NavMeshBuilder::build(in, s);
        benchmark::DoNotOptimize(r.mesh.get());
    }
}
BENCHMARK(BM_NavBuildClimbFloor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Main-thread share of a run-time rebuild: copying a Climb floor's sources out of
// the scene (the build then runs on a worker thread).
void BM_NavCollectClimbFloor(benchmark::State& state) {
    Engine engine;
    scene(layout(40, 12, 21));
    Bounds box{{0, 0, 0}, {30, 10, 30}};
    for (auto _ : state) benchmark::DoNotOptimize(NavSystem::get().collectSources(&box).triangleCount());
}
BENCHMARK(BM_NavCollectClimbFloor)->Unit(benchmark::kMicrosecond);

// Main-thread share of swapping in a new mesh under 50 walking agents: the
// install (agents re-placed) plus the next frame (their paths asked for again).
void BM_NavSwapUnder50Agents(benchmark::State& state) {
    Engine engine;
    scene(layout(40, 12, 21));
    NavSystem& nav = NavSystem::get();
    NavMeshDataPtr a = nav.build(), b = NavMeshBuilder::build(nav.collectSources(), NavBuildSettings{}).mesh;
    Random::seed(9);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 50; ++i) {
        SceneObject* o = SceneObject::create("enemy");
        o->transform().setPosition(a->findRandomPoint({0, 0, 0}, 18).position);
        agents.push_back(o->addComponent<NavMeshAgent>());
        agents.back()->setDestination(a->findRandomPoint({0, 0, 0}, 18).position);
    }
    engine.run(10, 1.0f / 60.0f);
    bool flip = false;
    for (auto _ : state) {
        nav.install((flip = !flip) ? b : a);
        engine.step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_NavSwapUnder50Agents)->Unit(benchmark::kMicrosecond);

// The whole 120 m map's build at its first load (collect the sources, build);
// Arg = build threads. (NavSystem::build would reuse the mesh kept from the
// first iteration, so the builder is called directly.)
void BM_NavBuildBattleMap(benchmark::State& state) {
    Engine engine;
    scene(layout(120, 60, 11));
    NavBuildSettings s;
    s.buildThreads = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(NavMeshBuilder::build(NavSystem::get().collectSources(), s.sanitized()).mesh.get());
}
BENCHMARK(BM_NavBuildBattleMap)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The same map's mesh read from its stored file instead (the key's hash of the
// geometry, reading, checking every tile, assembling).
void BM_NavStoredBattleMap(benchmark::State& state) {
    Engine engine;
    scene(layout(120, 60, 11));
    const NavBuildSettings s = NavBuildSettings{}.sanitized();
    const NavBuildInput in = NavSystem::get().collectSources();
    const NavMeshStore store(std::filesystem::temp_directory_path() / "vs_bench_navstore");
    const uint64_t key = NavMeshStore::key(in, s);
    store.write(key, NavMeshStore::encode(*NavMeshBuilder::build(in, s).mesh, key, in));
    std::string problem;
    for (auto _ : state) {
        const NavBuildInput collected = NavSystem::get().collectSources();
        benchmark::DoNotOptimize(store.load(NavMeshStore::key(collected, s), collected, s, problem).get());
    }
    if (!problem.empty()) state.SkipWithError(problem.c_str());
    std::filesystem::remove_all(store.folder());
}
BENCHMARK(BM_NavStoredBattleMap)->Unit(benchmark::kMillisecond);

}  // namespace
