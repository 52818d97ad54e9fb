#pragma once
// The engine: runs frames and owns time, scenes, routines, invokes and systems.
//
// One frame: input -> starts -> fixed steps (0.02 s of game time, at most 8, no debt while
// paused) -> frame callbacks -> routines and invokes -> late frame -> systems'
// late stage (animation, tweens) -> interface -> end-of-frame routines ->
// deferred destruction -> pending scene load -> render.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"
#include "engine/core/time.h"

namespace eng {

class Component;
class SceneObject;

struct RoutineEntry {
    uint64_t id = 0;
    Component* owner = nullptr;            // checked through ownerToken
    std::shared_ptr<struct LifeToken> ownerToken;
    Routine::Handle root;
    std::coroutine_handle<Routine::promise_type> current;
    Wait wait;
    int64_t suspendedFrame = -1;
    bool running = false;
    bool dead = false;
    bool done = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine (the most recently constructed one still alive).
    // Inline: components ask for it (and for the time through it) all frame.
    static Engine& get() {
        if (!current_) noEngine();
        return *current_;
    }
    static Engine* current() { return current_; }

    // Runs one frame that took `realDt` seconds of real time.
    void step(float realDt);
    // Runs n frames of `dt` each.
    void run(int frames, float dt = 1.0f / 60.0f);

    TimeState& time() { return time_; }
    SceneManager& scenes() { return scenes_; }

    template <class T>
    T& system() {
        if (T* found = findSystem<T>()) return *found;
        auto s = std::make_unique<T>();
        T& made = *s;
        addSystem(typeid(T), std::move(s));
        keptSystem<T>() = {serial_, &made};
        return made;
    }
    template <class T>
    T* findSystem() const {
        KeptSystem<T>& kept = keptSystem<T>();
        if (kept.engine == serial_) return kept.system;
        auto it = systems_.find(typeid(T));
        if (it == systems_.end()) return nullptr;
        kept = {serial_, static_cast<T*>(it->second.get())};
        return kept.system;
    }

    template <class F>
    void forEachSystem(F&& f) {
        for (size_t i = 0; i < systemOrder_.size(); ++i) f(*systemOrder_[i]);
    }

    // Routines and invokes (used by Component).
    RoutineHandle startRoutine(Component* owner, Routine r);
    void stopRoutine(RoutineHandle h);
    void stopRoutinesOf(const Component* owner);
    size_t runningRoutineCount() const;
    void addInvoke(Component* owner, const std::string& method, float delay, float rate);
    void cancelInvokes(const Component* owner, const std::string* method);
    bool isInvoking(const Component* owner, const std::string* method) const;

    // While a construction scope is open, new components wait with onCreate and
    // onEnable until it closes (so a scene or a copy is whole before it wakes).
    void beginConstruction() { ++constructionDepth_; }
    void endConstruction();
    bool constructing() const { return constructionDepth_ > 0; }

    // Lifecycle plumbing (used by SceneObject and Component).
    void componentBecameLive(Component* c);
    void componentEnabledChanged(Component* c);
    void requestDestroy(SceneObject* o, float delay);
    void requestDestroy(Component* c);
    void destroyNow(SceneObject* o);
    void destroyComponentNow(Component* c);
    void activate(Component* c);
    void deactivate(Component* c);
    // Drops a component freed without going through destruction from the frame lists.
    void forgetComponent(Component* c);

    // All components that have been created and not destroyed, in creation order.
    template <class F>
    void forEachLiveComponent(F&& f) const {
        for (Component* c : live_)
            if (c) f(c);
    }
    size_t liveComponentCount() const;

    // Set by requestQuit or App::quit.
    bool quitRequested() const;
    void requestQuit() { quit_ = true; }

private:
    [[noreturn]] static void noEngine();
    static inline Engine* current_ = nullptr;
    void addSystem(std::type_index t, std::unique_ptr<EngineSystem> s);
    void runFixedSteps();
    void runStarts();
    void runRoutines(bool endOfFrame);
    void resumeEntry(RoutineEntry& e);
    void runInvokes();
    void runDelayedDestroys();
    void flushDestroys();
    void compactLive();
    void runHook(int hook, void (Component::*call)());
    void tryCreate(Component* c);

    struct Invoke {
        Component* owner;
        std::shared_ptr<struct LifeToken> ownerToken;
        std::string method;
        double due;
        float rate;  // < 0: once
        uint64_t seq;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        std::shared_ptr<struct LifeToken> token;
        SceneObject* object;
        double due;
    };

    // A system lives as long as its engine, so the one found for a type is
    // kept (per thread) with the serial of the engine it belongs to; an
    // engine takes a fresh serial when it tears its systems down.
    template <class T>
    struct KeptSystem {
        uint64_t engine = 0;
        T* system = nullptr;
    };
    template <class T>
    static KeptSystem<T>& keptSystem() {
        static thread_local KeptSystem<T> kept;
        return kept;
    }
    static uint64_t nextSerial();
    uint64_t serial_ = nextSerial();

    TimeState time_;
    SceneManager scenes_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> systemOrder_;
    std::vector<Component*> live_;
    std::vector<uint8_t> liveHooks_;  // beside live_: the frame hooks each one overrides
    // Per frame hook (bit h of frameHooks), the indices in live_ of the
    // components that override it, ascending: a pass visits only those.
    static constexpr int kFixedStepHook = 0, kFrameHook = 1, kLateFrameHook = 2, kHookCount = 3;
    std::vector<uint32_t> hookLists_[kHookCount];
    size_t liveCount_ = 0;
    std::vector<Component*> pendingStart_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<Invoke> invokes_;
    uint64_t nextInvokeSeq_ = 1;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::shared_ptr<struct LifeToken>> pendingDestroys_;
    int constructionDepth_ = 0;
    std::vector<std::shared_ptr<struct LifeToken>> deferredCreate_;
    double fixedAccumulator_ = 0;
    double nextPrefsRetry_ = 0;  // real time of the next retry of refused preference writes
    bool quit_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace eng
