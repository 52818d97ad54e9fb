/*
 * Drives the runtime frame by frame and decides when component callbacks run, from creation to
 * destruction. step() advances the clocks, then takes systems, components, routines and invokes
 * through a fixed order of stages. Callbacks may create, disable or destroy almost anything, so
 * work is queued, moved out in batches and looked up again through life tokens before use.
 * Destruction asked for during a frame is collected and carried out near its end by
 * flushDestroys(). Slots in live_ are only blanked when a component dies, and compactLive() closes
 * the gaps once the frame's passes are over.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"

namespace eng {
namespace {
// Bounds the catch-up work after a slow frame. At 0.02 s per step, 8 steps cover 0.16 s of game
// time; runFixedSteps() drops nearly all of what is left beyond that.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

// Engines nest like a stack: previous_ reads current_ before the body overwrites it, and the
// destructor puts it back. They must therefore be destroyed in reverse order of construction.
Engine::Engine() : previous_(current_) { current_ = this; }

// Order matters here: objects go first, while systems and Engine::get() still work for their
// onDisable and onDestroy callbacks. current_ is restored last for the same reason.
Engine::~Engine() {
    // Wake nothing new while tearing down; give live objects their destroy calls.
    for (Scene* s : scenes_.loadedScenes()) {
        // Held by handle in a separate list, because destroying one root changes the scene's own
        // list and its callbacks may destroy other roots.
        std::vector<Ref<SceneObject>> roots;
        for (auto& r : s->roots()) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (SceneObject* o = r.get()) destroyNow(o);
    }
    // Coroutine handles do not free their frames by themselves, so each remaining one is destroyed
    // by hand before its entry goes.
    for (auto& e : routines_)
        if (e->root) e->root.destroy();
    routines_.clear();
    scenes_.clearAll();
    serial_ = nextSerial();  // kept lookups of the systems below miss from here on
    // systemOrder_ points into systems_, so it is emptied before the owners are.
    systemOrder_.clear();
    systems_.clear();
    current_ = previous_;
}

bool Engine::quitRequested() const { return quit_ || App::quitRequested(); }

void Engine::noEngine() {
    std::fprintf(stderr, "fatal: no engine is running\n");
    std::abort();
}

// Counting starts at 1, so the 0 in a fresh KeptSystem matches no engine. The counter is atomic
// because it is shared by all threads.
uint64_t Engine::nextSerial() {
    static std::atomic<uint64_t> serial{1};
    return serial++;
}

// system() calls this only after findSystem() has missed, so the type is new to systems_. The
// stable sort keeps systems of equal order() in the order they were added.
void Engine::addSystem(std::type_index t, std::unique_ptr<EngineSystem> s) {
    EngineSystem* raw = s.get();
    systems_.emplace(t, std::move(s));
    systemOrder_.push_back(raw);
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                     [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
}

// A quit request is looked at between frames, so the frame that raised it still runs to its end.
void Engine::run(int frames, float dt) {
    for (int i = 0; i < frames && !quitRequested(); ++i) step(dt);
}

void Engine::step(float realDt) {
    // NaN, infinite or negative input becomes a frame of zero length: the clocks never run
    // backwards, but every stage still runs.
    if (!std::isfinite(realDt) || realDt < 0) realDt = 0;
    TimeState& t = time_;
    t.unscaledDeltaTime = realDt;
    // The cap applies before scaling, and to game time only. With a maximum of 0.1 and a timeScale
    // of 0.5, a 2 s hitch adds 0.05 to time but 2 to unscaledTime.
    t.deltaTime = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += realDt;
    t.realtimeSinceStartup += realDt;
    ++t.frameCount;

    scenes_.advanceAsync();
    // Systems may be added while a stage runs; index loops keep that safe.
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->onInput();
    // Must come before the hooks, since runHook() passes over components that have not started.
    runStarts();
    runFixedSteps();
    runStarts();  // components woken by physics callbacks
    runHook(kFrameHook, &Component::onFrame);
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->onFrame();
    runRoutines(false);
    runInvokes();
    // Only moves due requests into pendingDestroys_; the objects still get their late frame and go
    // in flushDestroys() below.
    runDelayedDestroys();
    runHook(kLateFrameHook, &Component::onLateFrame);
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->onLateFrame();
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->onInterface();
    runRoutines(true);
    // Runs before the scene load and rendering, so neither meets objects whose destruction was
    // requested earlier in the frame.
    flushDestroys();
    scenes_.applyPendingLoad();
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->onRender();
    // Left until no hook pass is running, because it renumbers the live_ indices those passes
    // walk.
    compactLive();
    // Preference changes a locked database refused are tried again about once a second.
    if (Prefs::unsavedCount() > 0 && t.realtimeSinceStartup >= nextPrefsRetry_) {
        // Set before the flush, so a flush that fails again also waits a full second. Real time
        // keeps the retries going while the game is paused.
        nextPrefsRetry_ = t.realtimeSinceStartup + 1.0;
        Prefs::flush();
    }
}

void Engine::runFixedSteps() {
    TimeState& t = time_;
    if (t.timeScale <= 0) return;  // paused: no steps and no debt
    fixedAccumulator_ += t.deltaTime;
    int steps = 0;
    const double dt = t.fixedDeltaTime;
    // The small tolerance lets a step run when rounding leaves the sum a hair below dt.
    while (fixedAccumulator_ + 1e-9 >= dt && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= dt;
        t.fixedTime += dt;
        t.inFixedStep = true;
        runHook(kFixedStepHook, &Component::onFixedStep);
        for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->onFixedStep(static_cast<float>(dt));
        t.inFixedStep = false;
        ++steps;
    }
    // At the cap, at most one step of debt survives. If 0.5 s had built up, 8 steps use 0.16 and
    // the remaining 0.34 is cut to 0.02, so slow frames cannot pile up ever more work.
    if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, dt);
}

void Engine::runHook(int hook, void (Component::*call)()) {
    // Components that become live during the pass wait for the next one; the
    // list and live_ may grow meanwhile, so both are indexed afresh each time.
    const std::vector<uint32_t>& list = hookLists_[hook];
    // A slot is null when its component was destroyed since the last compactLive(); the index
    // stays in the hook list until then.
    for (size_t k = 0, n = list.size(); k < n; ++k)
        if (Component* c = live_[list[k]]; c && c->started_ && c->enabledCalled_) (c->*call)();
}

void Engine::runStarts() {
    // A start callback may destroy others still waiting to start: hold them by handle.
    std::vector<Ref<Component>> list(pendingStart_.begin(), pendingStart_.end());
    // Emptied before the callbacks, so components enabled by an onStart collect here for the next
    // runStarts() call.
    pendingStart_.clear();
    for (auto& ref : list) {
        Component* c = ref.get();
        // Disabling does not unqueue a component, and enabling it again queues it twice. These
        // checks skip the disabled one and let a duplicate start only once.
        if (!c || c->started_ || !c->enabledCalled_) continue;
        c->started_ = true;
        c->onStart();
    }
}

// Brings a component as far as its state allows: onCreate once, then onEnable if it is enabled.
// Calling it again is harmless, and a component on an inactive object stays uncreated until a
// later call finds the object active.
void Engine::activate(Component* c) {
    if (!c || c->destroying_ || !c->owner_) return;
    SceneObject* o = c->owner_;
    if (o->isTemplate() || !o->activeInHierarchy()) return;
    if (!c->created_) {
        if (constructing()) {
            deferredCreate_.push_back(c->lifeToken());
            return;
        }
        // Set before onCreate, so a nested activate() from that callback cannot create the
        // component a second time.
        c->created_ = true;
        componentBecameLive(c);
        // onCreate may destroy the component. The token outlives it, and its target is tested
        // before c or o is read again.
        auto tok = c->lifeToken();
        c->onCreate();
        if (!tok->target || c->destroying_ || !o->activeInHierarchy()) return;
    }
    if (c->enabled_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        // Queued before onEnable because that callback may destroy c, which is not touched
        // afterwards.
        if (!c->started_) pendingStart_.push_back(c);
        c->onEnable();
    }
}

// Pairs each onDisable with an earlier onEnable. The flag drops first, so disabling again from
// within onDisable does nothing.
void Engine::deactivate(Component* c) {
    if (!c || !c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->onDisable();
}

// Only the outermost scope wakes the waiting components. Each batch is moved out first, since an
// onCreate may open and close a scope of its own, which drains deferredCreate_ while this loop is
// still walking.
void Engine::endConstruction() {
    if (constructionDepth_ > 0) --constructionDepth_;
    if (constructionDepth_ > 0) return;
    while (!deferredCreate_.empty()) {
        auto list = std::move(deferredCreate_);
        deferredCreate_.clear();
        for (auto& tok : list)
            if (tok->target) activate(static_cast<Component*>(tok->target));
    }
}

void Engine::componentBecameLive(Component* c) {
    c->liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(c);
    // Bit h selects hookLists_[h]: a value of 5 (binary 101) enters the fixed step and late frame
    // lists but not the frame list. Indices are appended in growing order, which keeps the lists
    // ascending.
    const uint8_t hooks = c->frameHooks();
    liveHooks_.push_back(hooks);
    for (int h = 0; h < kHookCount; ++h)
        if (hooks >> h & 1) hookLists_[h].push_back(static_cast<uint32_t>(live_.size() - 1));
    ++liveCount_;
}

size_t Engine::liveComponentCount() const { return liveCount_; }

// Runs no callbacks. The slot is blanked rather than erased because liveIndex_ and the hook lists
// refer to positions, and it is compared with c first so that a stale index cannot blank another
// component.
void Engine::forgetComponent(Component* c) {
    int i = c->liveIndex_;
    if (i >= 0 && static_cast<size_t>(i) < live_.size() && live_[static_cast<size_t>(i)] == c) {
        live_[static_cast<size_t>(i)] = nullptr;
        --liveCount_;
    }
    c->liveIndex_ = -1;
    std::erase(pendingStart_, c);
}

// Closes gaps without changing the order. From {A, null, B}, B moves from index 2 to 1, its hook
// bits move along, and the hook lists are rebuilt from the new positions.
void Engine::compactLive() {
    if (liveCount_ == live_.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < live_.size(); ++r) {
        if (!live_[r]) continue;
        live_[w] = live_[r];
        liveHooks_[w] = liveHooks_[r];
        live_[w]->liveIndex_ = static_cast<int>(w);
        ++w;
    }
    live_.resize(w);
    liveHooks_.resize(w);
    for (int h = 0; h < kHookCount; ++h) {
        hookLists_[h].clear();
        for (size_t i = 0; i < w; ++i)
            if (liveHooks_[i] >> h & 1) hookLists_[h].push_back(static_cast<uint32_t>(i));
    }
}

void Engine::componentEnabledChanged(Component* c) {
    if (c->enabled_) activate(c);
    else deactivate(c);
}

// ---- destruction ----

void Engine::requestDestroy(SceneObject* o, float delay) {
    if (!o || !o->alive() || o->isTemplate()) {
        if (o && o->isTemplate()) log::warning("refusing to destroy the template ", o->name());
        return;
    }
    // The delay counts game time, so it stands still while timeScale is 0. destroyPending_ stays
    // unset, which lets an immediate request overtake a delayed one.
    if (delay > 0) {
        delayedDestroys_.push_back({o->lifeToken(), o, time_.time + delay});
        return;
    }
    if (o->destroyPending_) return;
    o->destroyPending_ = true;
    pendingDestroys_.push_back(o->lifeToken());
}

// Has no pending flag, so a component can be queued twice; flushDestroys() tests the token's
// target before acting on it.
void Engine::requestDestroy(Component* c) {
    if (!c || !c->alive() || c->destroying_) return;
    pendingDestroys_.push_back(c->lifeToken());
}

void Engine::runDelayedDestroys() {
    if (delayedDestroys_.empty()) return;
    auto list = std::move(delayedDestroys_);
    delayedDestroys_.clear();
    for (auto& d : list) {
        // The raw object pointer may be used only while the token still has a target.
        if (!d.token->target) continue;
        if (time_.time >= d.due)
            requestDestroy(d.object, 0);
        else
            delayedDestroys_.push_back(d);
    }
}

void Engine::flushDestroys() {
    // Repeats until nothing is queued, so objects that an onDestroy asks to destroy go in the same
    // frame.
    while (!pendingDestroys_.empty()) {
        auto list = std::move(pendingDestroys_);
        pendingDestroys_.clear();
        for (auto& tok : list) {
            Object* t = tok->target;
            // An earlier entry of this batch may have taken this one with it, such as a parent its
            // child.
            if (!t) continue;
            if (auto* o = dynamic_cast<SceneObject*>(t))
                destroyNow(o);
            else if (auto* c = dynamic_cast<Component*>(t))
                destroyComponentNow(c);
        }
    }
}

namespace {
// Lists parents before their children, with o itself at index 0; destroyNow() relies on that when
// it starts at 1 to reach only the objects below.
void collectSubtree(SceneObject* o, std::vector<SceneObject*>& out) {
    out.push_back(o);
    for (auto& c : o->children()) collectSubtree(c.get(), out);
}
}  // namespace

// Works in passes over the whole subtree: warn the components below, mark the objects, run the
// callbacks, mark everything dead, then free it. No object of the subtree is released by this call
// until all those callbacks have returned.
void Engine::destroyNow(SceneObject* o) {
    if (!o || !o->alive() || o->destroying_) return;
    SceneObject::noteStructureChange();
    std::vector<SceneObject*> subtree;
    collectSubtree(o, subtree);
    // Objects below may leave the tree first (pooled objects parked on it).
    std::vector<Ref<Component>> below;
    for (size_t i = 1; i < subtree.size(); ++i)
        for (auto& c : subtree[i]->components_)
            if (c->created_ && !c->destroying_) below.emplace_back(c.get());
    if (!below.empty()) {
        for (auto& r : below)
            if (Component* c = r.get(); c && !c->destroying_) c->onAncestorDestroying();
        if (!o->alive() || o->destroying_) return;
        // Collected again because objects may have left during onAncestorDestroying, and those
        // must survive.
        subtree.clear();
        collectSubtree(o, subtree);
    }
    // Marked before any callback runs, so a nested destroyNow() on an object of this subtree
    // returns at once.
    for (SceneObject* s : subtree) s->destroying_ = true;
    for (SceneObject* s : subtree) {
        std::vector<Component*> comps;
        for (auto& c : s->components_) comps.push_back(c.get());
        for (Component* c : comps) {
            if (c->destroying_) continue;
            // onDisable comes first, so routines and invokes it starts are stopped as well. Once
            // destroying_ is set, startRoutine() refuses this owner, even from onDestroy.
            deactivate(c);
            stopRoutinesOf(c);
            cancelInvokes(c, nullptr);
            c->destroying_ = true;
            if (c->created_) c->onDestroy();
        }
    }
    for (SceneObject* s : subtree) {
        for (auto& c : s->components_) {
            if (c->liveIndex_ >= 0) {
                live_[static_cast<size_t>(c->liveIndex_)] = nullptr;
                c->liveIndex_ = -1;
                --liveCount_;
            }
            std::erase(pendingStart_, c.get());
            c->markDead();
        }
        s->markDead();
    }
    std::unique_ptr<SceneObject> owned = o->detach();
    owned.reset();
}

// Follows the same callback order as destroyNow(), for one component whose object lives on.
void Engine::destroyComponentNow(Component* c) {
    if (!c || c->destroying_) return;
    SceneObject::noteStructureChange();
    deactivate(c);
    stopRoutinesOf(c);
    cancelInvokes(c, nullptr);
    c->destroying_ = true;
    if (c->created_) c->onDestroy();
    if (c->liveIndex_ >= 0) {
        live_[static_cast<size_t>(c->liveIndex_)] = nullptr;
        c->liveIndex_ = -1;
        --liveCount_;
    }
    std::erase(pendingStart_, c);
    c->markDead();
    // Read before the erase below, which frees c. Without an owner the component is marked dead
    // but not freed here.
    SceneObject* o = c->owner_;
    if (!o) return;
    auto& list = o->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            list.erase(it);
            break;
        }
}

// ---- routines ----

RoutineHandle Engine::startRoutine(Component* owner, Routine r) {
    // The body runs at once up to its first suspension, before the caller gets the handle. An
    // invalid routine or an unusable owner yields an empty handle.
    if (!r.valid()) return {};
    if (!owner || !owner->alive() || owner->destroying_ || !owner->gameObject() ||
        !owner->gameObject()->activeInHierarchy()) {
        log::warning("a timed routine could not start: its owner ", owner && owner->gameObject() ? owner->name() : "",
                     " is inactive or destroyed");
        return {};
    }
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->owner = owner;
    e->ownerToken = owner->lifeToken();
    // The entry takes over the coroutine frame here and must destroy it. The promise points back
    // at the entry, so entries live on the heap and keep their address when routines_ grows.
    e->root = r.release();
    e->root.promise().entry = e.get();
    e->current = e->root;
    RoutineEntry* raw = e.get();
    routines_.push_back(std::move(e));
    resumeEntry(*raw);
    return {raw->id};
}

void Engine::resumeEntry(RoutineEntry& e) {
    e.running = true;
    // The old wait is cleared first, so that only what the body sets during this resume decides
    // when it continues. Completion is read from root, not from current.
    e.wait = {};
    e.current.resume();
    e.running = false;
    if (e.root.done()) e.done = true;
}

// Only marks the entry; runRoutines() destroys the frame later. A routine can therefore stop
// itself while it is running.
void Engine::stopRoutine(RoutineHandle h) {
    if (!h) return;
    for (auto& e : routines_)
        if (e->id == h.id) e->dead = true;
}

void Engine::stopRoutinesOf(const Component* owner) {
    for (auto& e : routines_)
        if (e->owner == owner && !e->done) e->dead = true;
}

size_t Engine::runningRoutineCount() const {
    size_t n = 0;
    for (auto& e : routines_)
        if (!e->dead && !e->done && e->ownerToken->target) ++n;
    return n;
}

// Runs twice a frame: once for ordinary waits and once, with true, for those waiting for the end
// of the frame. The count is fixed up front, so routines started during a pass are not resumed by
// it.
void Engine::runRoutines(bool endOfFramePass) {
    const int64_t frame = time_.frameCount;
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead || e.done) continue;
        if (!e.ownerToken->target) {
            e.dead = true;
            continue;
        }
        bool ready = false;
        if (endOfFramePass) {
            ready = e.wait.kind == WaitKind::EndOfFrame;
        } else if (e.wait.kind != WaitKind::EndOfFrame && e.suspendedFrame != frame) {
            // Reached only if the routine did not suspend in this same frame, so even a wait of
            // zero seconds lasts until a later one. GameSeconds stands still while the game is
            // paused; RealSeconds does not.
            switch (e.wait.kind) {
                case WaitKind::None:
                case WaitKind::Frame: ready = true; break;
                case WaitKind::GameSeconds: ready = time_.time >= e.wait.until; break;
                case WaitKind::RealSeconds: ready = time_.realtimeSinceStartup >= e.wait.until; break;
                case WaitKind::Until: ready = !e.wait.predicate || e.wait.predicate(); break;
                case WaitKind::EndOfFrame: break;
            }
        }
        // dead is tested again because the predicate may have stopped the routine.
        if (ready && !e.dead) resumeEntry(e);
    }
    // Drop finished and stopped routines (never one that is running).
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
        if (e->running || !(e->dead || e->done)) return false;
        if (e->root) e->root.destroy();
        return true;
    });
}

// ---- invokes ----

void Engine::addInvoke(Component* owner, const std::string& method, float delay, float rate) {
    if (!owner || !owner->alive()) return;
    // A negative delay counts as 0, and a rate of 0 is raised to 0.001 so that a repeating
    // invoke's due time moves forward. At time 10, a delay of 2 makes the first call due at 12.
    invokes_.push_back({owner, owner->lifeToken(), method, time_.time + std::max(0.0f, delay),
                        rate < 0 ? -1.0f : std::max(rate, 0.001f), nextInvokeSeq_++});
}

// A null method cancels all of the owner's invokes. Entries are only flagged, because this may be
// called from a method that runInvokes() is calling.
void Engine::cancelInvokes(const Component* owner, const std::string* method) {
    for (auto& i : invokes_)
        if (i.owner == owner && (!method || i.method == *method)) i.cancelled = true;
}

bool Engine::isInvoking(const Component* owner, const std::string* method) const {
    for (auto& i : invokes_)
        if (!i.cancelled && i.owner == owner && i.ownerToken->target && (!method || i.method == *method)) return true;
    return false;
}

// Calls what is due by due time, then by order of adding. A repeating invoke fires at most once
// per pass: with rate 0.1, due 1.0 and time 1.35 it fires once, moves to 1.1 and catches up over
// later frames.
void Engine::runInvokes() {
    std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled || !i.ownerToken->target; });
    std::vector<size_t> due;
    for (size_t i = 0; i < invokes_.size(); ++i)
        if (invokes_[i].due <= time_.time) due.push_back(i);
    if (due.empty()) return;
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return invokes_[a].due < invokes_[b].due ||
               (invokes_[a].due == invokes_[b].due && invokes_[a].seq < invokes_[b].seq);
    });
    std::vector<uint64_t> seqs;
    for (size_t i : due) seqs.push_back(invokes_[i].seq);
    for (uint64_t seq : seqs) {
        // Look up by sequence: a call may add or cancel invokes.
        auto it = std::find_if(invokes_.begin(), invokes_.end(), [&](const Invoke& i) { return i.seq == seq; });
        if (it == invokes_.end() || it->cancelled || !it->ownerToken->target) continue;
        // Copied, and the entry updated, before the call: the method may add invokes, which can
        // move the vector's storage and leave the iterator dangling.
        Component* owner = it->owner;
        std::string method = it->method;
        if (it->rate < 0)
            it->cancelled = true;
        else
            it->due += it->rate;
        if (!Methods::call(owner, method))
            log::warning("invoke: ", owner->typeName(), " has no method named ", method);
    }
    std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled; });
}

}  // namespace eng
