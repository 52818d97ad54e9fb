// links: engine_physics engine_core
// Cost of the physics queries the game makes every frame (weapon and sight
// rays, aim-assist rays, grenade sphere casts, blast overlaps) against a
// battle-map-sized scene: a 100 x 100 m floor and about 1000 static boxes,
// plus the price of a query right after something moved and of a step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_body.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace {

using eng::Vector3;

struct Ray {
    Vector3 origin, dir;
};

// One engine with the battle map, shared by all benchmarks of a run.
class BattleMap {
  public:
    static BattleMap& get() {
        static BattleMap m;
        return m;
    }
    const Ray& ray(size_t i) const { return rays_[i % rays_.size()]; }
    eng::SceneObject* mover() const { return mover_; }
    eng::Engine& engine() { return *engine_; }

  private:
    BattleMap() {
        eng::log::setStderrLevel(eng::LogLevel::Error);
        engine_ = std::make_unique<eng::Engine>();
        eng::Random::seed(7);
        auto* floor = eng::SceneObject::create("Floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<eng::BoxCollider>(Vector3{100, 1, 100});
        for (int i = 0; i < 1000; ++i) {
            auto* o = eng::SceneObject::create("Box");
            Vector3 size{eng::Random::range(0.5f, 3.0f), eng::Random::range(0.5f, 4.0f),
                         eng::Random::range(0.5f, 3.0f)};
            o->transform().setPosition(
                {eng::Random::range(-48.0f, 48.0f), size.y / 2, eng::Random::range(-48.0f, 48.0f)});
            o->transform().setEulerAngles({0, eng::Random::range(0.0f, 360.0f), 0});
            o->setLayer(i % 10 == 0 ? 13 : 0);
            o->addComponent<eng::BoxCollider>(size);
        }
        mover_ = eng::SceneObject::create("Mover");
        mover_->addComponent<eng::BoxCollider>(Vector3{1, 1, 1});
        // Eye-height rays in every direction, a little up or down.
        for (int i = 0; i < 4096; ++i) {
            float yaw = eng::Random::range(0.0f, 6.2831853f);
            float pitch = eng::Random::range(-0.2f, 0.1f);
            rays_.push_back(
                {{eng::Random::range(-45.0f, 45.0f), 1.6f, eng::Random::range(-45.0f, 45.0f)},
                 {std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)}});
        }
        eng::Physics::syncTransforms();
    }
    std::unique_ptr<eng::Engine> engine_;
    std::vector<Ray> rays_;
    eng::SceneObject* mover_ = nullptr;
};

void BM_Raycast(benchmark::State& state) {
    auto& map = BattleMap::get();
    const float length = static_cast<float>(state.range(0));
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = map.ray(i++);
        auto h = eng::Physics::raycast(r.origin, r.dir, length);
        hits += h.has_value();
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<int64_t>(i));
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_Raycast)->Arg(20)->Arg(100);

void BM_RaycastAll(benchmark::State& state) {
    auto& map = BattleMap::get();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = map.ray(i++);
        auto h = eng::Physics::raycastAll(r.origin, r.dir, 20);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<int64_t>(i));
}
BENCHMARK(BM_RaycastAll);

// Radius in centimetres.
void BM_SphereCast(benchmark::State& state) {
    auto& map = BattleMap::get();
    const float radius = static_cast<float>(state.range(0)) / 100.0f;
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = map.ray(i++);
        auto h = eng::Physics::sphereCast(r.origin, radius, r.dir, 20);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<int64_t>(i));
}
BENCHMARK(BM_SphereCast)->Arg(20)->Arg(50);

// A grenade blast: every collider within 7 m.
void BM_OverlapSphere(benchmark::State& state) {
    auto& map = BattleMap::get();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const Ray& r = map.ray(i++);
        auto h = eng::Physics::overlapSphere(r.origin, 7);
        found += h.size();
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<int64_t>(i));
    state.counters["colliders"] = static_cast<double>(found) / static_cast<double>(i);
}
BENCHMARK(BM_OverlapSphere);

// A 20 m ray right after one object moved: includes bringing the world up to
// date (the moved collider only).
void BM_RaycastAfterMove(benchmark::State& state) {
    auto& map = BattleMap::get();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = map.ray(i++);
        map.mover()->transform().setPosition({static_cast<float>(i % 50), 0.5f, 0});
        auto h = eng::Physics::raycast(r.origin, r.dir, 20);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<int64_t>(i));
}
BENCHMARK(BM_RaycastAfterMove);

// A crowd's frame of sight checks: N soldiers (a capsule with a head and a
// chest box under it), each moving and then casting a 20 m ray, as the enemies
// do. The cost per soldier stays flat as the crowd grows.
void BM_CrowdMoveAndLook(benchmark::State& state) {
    auto& map = BattleMap::get();
    std::vector<eng::SceneObject*> crowd;
    for (int64_t k = 0; k < state.range(0); ++k) {
        auto* o = eng::SceneObject::create("Soldier");
        o->transform().setPosition({eng::Random::range(-40.0f, 40.0f), 0.9f, eng::Random::range(-40.0f, 40.0f)});
        o->addComponent<eng::CapsuleCollider>();
        for (float y : {0.7f, 0.2f}) {
            auto* part = eng::SceneObject::create("Part", o);
            part->transform().setLocalPosition({0, y, 0});
            part->addComponent<eng::BoxCollider>(Vector3{0.3f, 0.3f, 0.3f})->setTrigger(true);
        }
        crowd.push_back(o);
    }
    eng::Physics::syncTransforms();
    size_t i = 0;
    for (auto _ : state) {
        for (auto* o : crowd) {
            const Ray& r = map.ray(i++);
            o->transform().setPosition(o->transform().position() + Vector3{0.02f, 0, 0.01f});
            auto h = eng::Physics::raycast(r.origin, r.dir, 20);
            benchmark::DoNotOptimize(h);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(i));
    for (auto* o : crowd) o->destroyImmediate();
}
BENCHMARK(BM_CrowdMoveAndLook)->Arg(10)->Arg(50)->Arg(200);

// One fixed step with N grenade-sized bodies bouncing around the map.
void BM_Step(benchmark::State& state) {
    auto& map = BattleMap::get();
    std::vector<eng::SceneObject*> balls;
    for (int64_t k = 0; k < state.range(0); ++k) {
        auto* o = eng::SceneObject::create("Ball");
        o->transform().setPosition({eng::Random::range(-40.0f, 40.0f), 6, eng::Random::range(-40.0f, 40.0f)});
        o->addComponent<eng::SphereCollider>(0.1f);
        o->addComponent<eng::Rigidbody>()->setVelocity({eng::Random::range(-5.0f, 5.0f), 0, 0});
        balls.push_back(o);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Keep them awake and airborne so every step simulates them.
        for (auto* b : balls)
            if (b->transform().position().y < 0.3f) {
                b->transform().setPosition({b->transform().position().x, 6, b->transform().position().z});
                b->getComponent<eng::Rigidbody>()->setVelocity({1, 0, 0});
            }
        state.ResumeTiming();
        map.engine().step(0.02f);
    }
    for (auto* b : balls) b->destroyImmediate();
}
BENCHMARK(BM_Step)->Arg(0)->Arg(50)->Arg(200);

// One collide-and-slide move of a walking character.
void BM_CharacterMove(benchmark::State& state) {
    BattleMap::get();
    auto* o = eng::SceneObject::create("Walker");
    o->transform().setPosition({0, 0.05f, -49});
    auto* c = o->addComponent<eng::CharacterBody>();
    size_t i = 0;
    for (auto _ : state) {
        float t = static_cast<float>(i++) * 0.05f;
        c->move(Vector3{std::cos(t), 0, std::sin(t)} * 0.1f + Vector3{0, -0.02f, 0});
        if (std::fabs(o->transform().position().x) > 45) o->transform().setPosition({0, 0.05f, -49});
    }
    state.SetItemsProcessed(static_cast<int64_t>(i));
    o->destroyImmediate();
}
BENCHMARK(BM_CharacterMove);

}  // namespace
