// links: engine_core
// Per-frame cost of the engine core: components with a trivial frame callback
// and timed routines waiting on the next frame or on game seconds.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

class Spinner : public eng::Component {
    VS_COMPONENT(Spinner)
    int frames = 0;
    void onFrame() override { ++frames; }
};

class Waiter : public eng::Component {
    VS_COMPONENT(Waiter)
    int resumes = 0;
    eng::Routine everyFrame() {
        for (;;) {
            co_await eng::nextFrame();
            ++resumes;
        }
    }
    eng::Routine everyQuarterSecond() {
        for (;;) {
            co_await eng::waitSeconds(0.25f);
            ++resumes;
        }
    }
};

// range(0) components on objects of ten each; range(1) routines, half of each kind.
void BM_Frame(benchmark::State& state) {
    eng::Engine engine;
    const int components = static_cast<int>(state.range(0));
    const int routines = static_cast<int>(state.range(1));
    for (int i = 0; i < components; i += 10) {
        eng::SceneObject* o = eng::SceneObject::create("spinners");
        for (int j = i; j < components && j < i + 10; ++j) o->addComponent<Spinner>();
    }
    for (int i = 0; i < routines; i += 10) {
        auto* w = eng::SceneObject::create("waiters")->addComponent<Waiter>();
        for (int j = i; j < routines && j < i + 10; ++j)
            w->startRoutine(j % 2 ? w->everyFrame() : w->everyQuarterSecond());
    }
    engine.step(1 / 60.0f);  // starts
    for (auto _ : state) engine.step(1 / 60.0f);
    state.counters["components"] = static_cast<double>(engine.liveComponentCount());
    state.counters["routines"] = static_cast<double>(engine.runningRoutineCount());
}
BENCHMARK(BM_Frame)
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({0, 200})
    ->Args({1000, 200})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
