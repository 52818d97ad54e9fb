/*
 * Turns frame time into state playback, clip events and bone poses for one object. Calls to play,
 * crossFade and the parameter setters only record requests or values; evaluate acts on them layer
 * by layer: it enters a requested state, advances time, ends finished fades, hands the gathered
 * events to the object's components, then tests transitions. The pose is written once after the
 * last layer. Event handlers can change the animator in mid-evaluation, so a reset counter tells
 * evaluate when to stop. Code that indexes params_ or layers_ relies on ensureInit having sized
 * them to the controller.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"

namespace eng {

namespace {
bool g_globalPoses = true;

// A frame never replays more than this many loops of one state; older passes
// of a very short looping clip in a very long frame are skipped.
constexpr double kMaxLoopsPerStep = 64;
// Event and exit times compare with this slack (seconds / normalized).
constexpr double kTimeEpsilon = 1e-6;

// The descendant at `path` below `root`, or else the first descendant whose
// name is the path's last part and whose ancestors end with the path's
// other parts ("Hips/Spine" matches ".../Hips/Spine").
SceneObject* findBone(SceneObject* root, const std::string& path) {
    if (path.empty()) return root;
    if (SceneObject* o = root->findChild(path)) return o;
    std::vector<std::string_view> parts;
    std::string_view rest(path);
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        parts.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (parts.empty()) return nullptr;
    // Depth-first walk on an explicit stack. Children are pushed in reverse, so the first child
    // comes off first and, with several matches, the earliest in hierarchy order wins.
    std::vector<SceneObject*> stack;
    for (auto it = root->children().rbegin(); it != root->children().rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->name() == parts.back() && !o->destroyPending()) {
            bool match = true;
            SceneObject* a = o->parent();
            for (int i = static_cast<int>(parts.size()) - 2; i >= 0 && match; --i) {
                // The climb may match root itself but stops at root's parent, so names above the
                // animator's object never count.
                if (!a || a == root->parent() || a->name() != parts[i])
                    match = false;
                else
                    a = a->parent();
            }
            if (match) return o;
        }
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

// Unlike AnimationSystem::current(), this does not create the system, so removing an animator
// during teardown cannot bring a new one into being.
AnimationSystem* existingSystem() {
    Engine* e = Engine::current();
    return e ? e->findSystem<AnimationSystem>() : nullptr;
}

const char* parameterTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}
}  // namespace

// Members left out of this list start from their defaults: the copy is unregistered until its own
// onEnable, builds its playback state on first use and finds bones under its own object. A new
// setting must be added here by hand, or copies lose it.
Animator::Animator(const Animator& o)
    : Component(o),
      speed(o.speed),
      evaluatePoses(o.evaluatePoses),
      alwaysEvaluatePose(o.alwaysEvaluatePose),
      useUnscaledTime(o.useUnscaledTime),
      keepStateOnDisable(o.keepStateOnDisable),
      controller_(o.controller_) {}

Animator::~Animator() {
    if (registered_)
        if (AnimationSystem* s = existingSystem()) s->remove(this);
}

void Animator::setGlobalPoseEvaluation(bool on) {
    g_globalPoses = on;
}
bool Animator::globalPoseEvaluation() {
    return g_globalPoses;
}
bool Animator::posesActive() const {
    return evaluatePoses && (g_globalPoses || alwaysEvaluatePose);
}

// Playback restarts even if the same controller is set again. The clip bindings go too, as they
// are keyed by clip address, which a later clip could reuse. Bones and their rest poses stay,
// since they depend on the object and not on the controller.
void Animator::setController(AnimatorControllerPtr c) {
    controller_ = std::move(c);
    resetRuntime();
    bindings_.clear();
}

// Only clears; ensureInit rebuilds the lists on the next use. The raised resetCount_ tells
// dispatch and evaluate, which may be further up the call stack, that the layers they were working
// on are gone.
void Animator::resetRuntime() {
    bound_ = nullptr;
    params_.clear();
    ++paramsRevision_;
    layers_.clear();
    ++resetCount_;
    poseDirty_ = true;
}

// The three caches must be cleared together, because boneByPath_ and bindings_ hold indices into
// bones_. Each bone's rest pose is then captured anew from its transform at the next lookup.
void Animator::rebind() {
    bones_.clear();
    boneByPath_.clear();
    bindings_.clear();
    poseDirty_ = true;
}

// Brings params_ and layers_ in step with the controller and does little when nothing changed, so
// getters and setters alike can run it first. Getters are const, hence the mutable members.
void Animator::ensureInit() const {
    const AnimatorController* c = controller_.get();
    if (!c) return;
    if (bound_ != c) {
        bound_ = c;
        params_.clear();
        layers_.clear();
        ++paramsRevision_;
    }
    // Parameters and layers added to the controller later join with their defaults.
    const auto& defs = c->parameters();
    while (params_.size() < defs.size()) {
        const AnimatorParameter& d = defs[params_.size()];
        ParamValue v;
        v.f = d.defaultFloat;
        v.i = d.defaultInt;
        v.b = d.type == AnimatorParameterType::Trigger ? false : d.defaultBool;
        params_.push_back(v);
        ++paramsRevision_;
    }
    while (static_cast<int>(layers_.size()) < c->layerCount()) {
        const AnimatorLayer& l = c->layer(static_cast<int>(layers_.size()));
        LayerRun r;
        // A layer without states gets -1, meaning nothing to play. Otherwise the default is
        // clamped: with 3 states, a default of 5 selects state 2.
        r.cur.state =
            l.states.empty() ? -1 : mathf::clamp(l.defaultState, 0, static_cast<int>(l.states.size()) - 1);
        r.weight = layers_.empty() ? 1.0f : l.defaultWeight;
        layers_.push_back(r);
    }
}

// The key, not the message, decides what is a repeat; prefixes such as "param:" and "type:" keep
// different complaints about one name apart. Resets leave warned_ alone, so a new controller does
// not bring old warnings back.
void Animator::warnOnce(const std::string& key, const std::string& message) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    log::warning(message);
}

// Common gate of the typed parameter calls: returns an index that is valid in params_, because
// ensureInit has run, or -1 after a warning. Callers must test for -1 before indexing.
int Animator::paramFor(const std::string& name, AnimatorParameterType type, const char* op) const {
    ensureInit();
    const std::string& objName = gameObject() ? gameObject()->name() : std::string("?");
    if (!controller_) {
        warnOnce(std::string("nocontroller"), "animator on " + objName + ": " + op + " without a controller");
        return -1;
    }
    int i = controller_->parameterIndex(name);
    if (i < 0) {
        warnOnce("param:" + name, "animator on " + objName + ": parameter '" + name + "' does not exist");
        return -1;
    }
    AnimatorParameterType actual = controller_->parameters()[i].type;
    if (actual != type) {
        warnOnce("type:" + name, "animator on " + objName + ": parameter '" + name + "' is a " +
                                     parameterTypeName(actual) + ", not a " + parameterTypeName(type));
        return -1;
    }
    return i;
}

void Animator::setInteger(const std::string& name, int value) {
    if (int i = paramFor(name, AnimatorParameterType::Int, "setInteger"); i >= 0 && params_[i].i != value) {
        params_[i].i = value;
        ++paramsRevision_;
    }
}
int Animator::getInteger(const std::string& name) const {
    int i = paramFor(name, AnimatorParameterType::Int, "getInteger");
    return i >= 0 ? params_[i].i : 0;
}
void Animator::setFloat(const std::string& name, float value) {
    if (!std::isfinite(value)) {
        warnOnce("nan:" + name, "animator: parameter '" + name + "' set to a non-finite value, ignored");
        return;
    }
    // Equal values (0 and -0 too) pass every condition alike, so only a
    // change moves the revision; the value is stored either way, since a
    // reader of getFloat can tell -0 from 0.
    if (int i = paramFor(name, AnimatorParameterType::Float, "setFloat"); i >= 0) {
        if (params_[i].f != value) ++paramsRevision_;
        params_[i].f = value;
    }
}
float Animator::getFloat(const std::string& name) const {
    int i = paramFor(name, AnimatorParameterType::Float, "getFloat");
    return i >= 0 ? params_[i].f : 0.0f;
}
void Animator::setFlag(int param, bool value) {
    if (params_[param].b == value) return;
    params_[param].b = value;
    ++paramsRevision_;
}

void Animator::setBool(const std::string& name, bool value) {
    if (int i = paramFor(name, AnimatorParameterType::Bool, "setBool"); i >= 0) setFlag(i, value);
}
bool Animator::getBool(const std::string& name) const {
    int i = paramFor(name, AnimatorParameterType::Bool, "getBool");
    return i >= 0 && params_[i].b;
}
void Animator::setTrigger(const std::string& name) {
    if (int i = paramFor(name, AnimatorParameterType::Trigger, "setTrigger"); i >= 0) setFlag(i, true);
}
void Animator::resetTrigger(const std::string& name) {
    if (int i = paramFor(name, AnimatorParameterType::Trigger, "resetTrigger"); i >= 0) setFlag(i, false);
}
bool Animator::isTriggerSet(const std::string& name) const {
    int i = paramFor(name, AnimatorParameterType::Trigger, "isTriggerSet");
    return i >= 0 && params_[i].b;
}
bool Animator::hasParameter(const std::string& name) const {
    return controller_ && controller_->parameterIndex(name) >= 0;
}

void Animator::play(const std::string& stateName, int layer, float normalizedTime) {
    crossFade(stateName, 0.0f, layer, normalizedTime);
}

// Stores the request in the layer for evaluate to carry out; a later call for the same layer
// before then replaces it. Negative or non-finite times become 0, and a fade of 0 makes a hard
// switch.
void Animator::crossFade(const std::string& stateName, float seconds, int layer, float normalizedTime) {
    ensureInit();
    if (!controller_) {
        warnOnce("nocontroller", "animator: play(" + stateName + ") without a controller");
        return;
    }
    int found = -1, foundLayer = -1;
    if (layer < 0) {
        for (int l = 0; l < controller_->layerCount() && found < 0; ++l)
            if ((found = controller_->stateIndex(stateName, l)) >= 0) foundLayer = l;
    } else if (layer < controller_->layerCount()) {
        found = controller_->stateIndex(stateName, layer);
        foundLayer = layer;
    }
    if (found < 0) {
        log::warning("animator: state '", stateName, "' not found in ", controller_->name(),
                     layer >= 0 ? " on layer " + std::to_string(layer) : std::string());
        return;
    }
    LayerRun& L = layers_[foundLayer];
    L.hasPending = true;
    L.pendingState = found;
    L.pendingNormalized = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
    L.pendingFade = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

float Animator::stateRate(const AnimatorState& s) const {
    return s.speed * std::max(0.0f, speed);
}

// Length is in playing time, normalizedTime in passes: a 2 second clip at rate 0.5 reports length
// 4, and after 3 clip seconds normalizedTime is 1.5. At rate 0 the plain clip length avoids a
// division by zero, and a state of zero length reports one finished pass.
AnimatorStateInfo Animator::infoFor(int layer, const Playback& p) const {
    AnimatorStateInfo info;
    const AnimatorState* s = controller_ ? controller_->state(layer, p.state) : nullptr;
    if (!s) return info;
    float len = s->clipLength();
    float rate = stateRate(*s);
    info.name = s->name;
    info.loop = s->loops();
    info.speed = rate;
    info.length = rate > 0 ? len / rate : len;
    info.normalizedTime = len > 0 ? static_cast<float>(p.time / len) : 1.0f;
    return info;
}

AnimatorStateInfo Animator::getCurrentStateInfo(int layer) const {
    ensureInit();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        if (controller_)
            warnOnce("layer" + std::to_string(layer), "animator: no layer " + std::to_string(layer));
        return {};
    }
    return infoFor(layer, layers_[layer].cur);
}

AnimatorStateInfo Animator::getNextStateInfo(int layer) const {
    ensureInit();
    if (layer < 0 || layer >= static_cast<int>(layers_.size()) || !layers_[layer].inTransition) return {};
    return infoFor(layer, layers_[layer].next);
}

bool Animator::isInTransition(int layer) const {
    ensureInit();
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].inTransition;
}

int Animator::layerCount() const {
    return controller_ ? controller_->layerCount() : 0;
}

float Animator::getLayerWeight(int layer) const {
    ensureInit();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
    return layers_[layer].weight;
}

void Animator::setLayerWeight(int layer, float weight) {
    ensureInit();
    if (layer <= 0 || layer >= static_cast<int>(layers_.size())) {
        if (layer != 0) log::warning("animator: setLayerWeight on missing layer ", layer);
        return;  // the first layer always weighs 1
    }
    // A non-finite weight turns the layer off. Marking the pose dirty makes the change show even
    // when the frame time is 0.
    layers_[layer].weight = std::isfinite(weight) ? mathf::clamp01(weight) : 0.0f;
    poseDirty_ = true;
}

// ---- evaluation ----

void Animator::collectEvents(const AnimatorState& s, double t0, double t1, bool includeStart,
                             std::vector<FiredEvent>& out) const {
    if (!s.clip || s.clip->events().empty()) return;
    const auto& events = s.clip->events();
    const double len = s.clip->length();
    // An entry passes t0 equal to t1 with includeStart set, which catches events at exactly that
    // time. A step leaves out t0 and takes in t1, so neighbouring steps meet without a gap and an
    // event on the border fires once.
    auto inWindow = [&](double t) {
        return (includeStart ? t >= t0 - kTimeEpsilon : t > t0 + kTimeEpsilon) && t <= t1 + kTimeEpsilon;
    };
    // Without looping, the time since entry is the clip time itself, so one window test per event
    // is enough. The length test also keeps the divisions below away from zero.
    if (!s.loops() || len <= 0) {
        for (const auto& e : events)
            if (inWindow(e.time)) out.push_back({e.methodName, e.argument});
        return;
    }
    if (t1 - t0 > kMaxLoopsPerStep * len) {
        t0 = t1 - kMaxLoopsPerStep * len;
        includeStart = false;
    }
    // Pass p covers [p*len, (p+1)*len]; an event at the clip's end and one at
    // its start both fire at a loop boundary (end of one pass, start of the next).
    const auto first = static_cast<int64_t>(std::floor((t0 - kTimeEpsilon) / len));
    const auto last = static_cast<int64_t>(std::floor((t1 + kTimeEpsilon) / len));
    // With a length of 1 and a step from 0.9 to 2.1, passes 0 to 2 are checked: an event at 0.5
    // fires once, at 1.5, and one at 0 fires twice, at 1 and 2. The clamp drops pass -1, which the
    // slack yields when t0 is 0.
    for (int64_t p = std::max<int64_t>(first, 0); p <= last; ++p) {
        const double base = static_cast<double>(p) * len;
        for (const auto& e : events)
            if (inWindow(base + e.time)) out.push_back({e.methodName, e.argument});
    }
}

// Gathers the entry events into out without calling anyone; they reach the components in dispatch,
// once the layer's state is settled. The start time is kept in clip seconds: normalized 0.5 of a 2
// second clip starts at 1.
void Animator::enterState(int layer, Playback& p, int state, float normalized, std::vector<FiredEvent>& out) {
    p.state = state;
    const AnimatorState* s = controller_->state(layer, state);
    p.time = s ? static_cast<double>(normalized) * s->clipLength() : 0.0;
    if (s) collectEvents(*s, p.time, p.time, true, out);
    poseDirty_ = true;
}

// With no duration or no source state there is nothing to fade, so the destination replaces cur at
// once. Otherwise it goes into next, and cur plays on as the source until evaluate finds the fade
// complete. A fade started during another one replaces next and keeps the old source.
void Animator::startTransition(int layer, int dest, float duration, float normalizedOffset,
                               std::vector<FiredEvent>& out) {
    LayerRun& L = layers_[layer];
    if (duration <= 0 || L.cur.state < 0) {
        L.inTransition = false;
        enterState(layer, L.cur, dest, normalizedOffset, out);
        L.prevCurTime = L.cur.time;
        L.entryPending = false;
        return;
    }
    L.inTransition = true;
    L.fadeElapsed = 0;
    L.fadeDuration = duration;
    enterState(layer, L.next, dest, normalizedOffset, out);
}

// A rate of 0 or less leaves time alone and fires nothing. Time is not wrapped at the clip's end,
// since events, exit times and normalizedTime need the count of passes.
void Animator::advance(int layer, Playback& p, double dt, std::vector<FiredEvent>& out) const {
    const AnimatorState* s = controller_->state(layer, p.state);
    if (!s) return;
    const double d = dt * stateRate(*s);
    if (d <= 0) return;
    const double t0 = p.time;
    p.time += d;
    collectEvents(*s, t0, p.time, false, out);
}

// All conditions must hold, so an empty list passes. One that names an unknown parameter fails the
// whole transition.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        int i = controller_->parameterIndex(c);
        if (i < 0) return false;
        const AnimatorParameterType type = controller_->parameters()[i].type;
        const ParamValue& v = params_[i];
        const bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        const double value = type == AnimatorParameterType::Float ? v.f
                             : type == AnimatorParameterType::Int ? static_cast<double>(v.i)
                                                                  : (v.b ? 1.0 : 0.0);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = boolish ? v.b : value != 0;
                break;
            case AnimatorConditionMode::IfNot:
                ok = boolish ? !v.b : value == 0;
                break;
            case AnimatorConditionMode::Greater:
                ok = value > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = value < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Int parameters compare as integers with the rounded threshold, so 2.6 matches
                // the value 3. Other types must equal the threshold exactly.
                ok = type == AnimatorParameterType::Int ? v.i == static_cast<int>(std::lround(c.threshold))
                                                        : value == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = type == AnimatorParameterType::Int ? v.i != static_cast<int>(std::lround(c.threshold))
                                                        : value != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::exitReached(const AnimatorTransition& t, int layer) const {
    if (!t.hasExitTime) return true;
    const LayerRun& L = layers_[layer];
    const AnimatorState* s = controller_->state(layer, L.cur.state);
    if (!s) return false;
    const double len = s->clipLength();
    if (len <= 0) return true;
    const double n0 = L.prevCurTime / len, n1 = L.cur.time / len;
    const double e = t.exitTime;
    // With exitTime 0.75 and a step from 1.6 to 1.8 passes, k is 1 and the point 1.75 lies inside,
    // so the exit is reached. From 1.8 to 1.9 the next point is 2.75 and the transition waits.
    if (s->loops() && e < 1.0) {
        // Each loop passes the exit point once: the first point after n0 must lie within this step.
        const double k = std::max(0.0, std::floor(n0 - e + kTimeEpsilon) + 1.0);
        return k + e <= n1 + kTimeEpsilon;
    }
    // Here passes count from entry and the exit stays reached once passed; in a looping state an
    // exitTime of 2.5 means two and a half passes.
    return n1 + kTimeEpsilon >= e;
}

// Takes at most one transition per call, and evaluate calls it once per layer, so a chain of
// states needs one evaluation per link. A layer that is fading is not tested until the fade ends.
bool Animator::checkTransitions(int layer, std::vector<FiredEvent>& out) {
    LayerRun& L = layers_[layer];
    if (L.inTransition || L.cur.state < 0) return false;
    if (L.quietController == controller_.get() && L.quietRevision == controller_->revision() &&
        L.quietParams == paramsRevision_ && L.quietState == L.cur.state)
        return false;
    const AnimatorLayer& def = controller_->layer(layer);
    const AnimatorState* current = controller_->state(layer, L.cur.state);
    const double curLength = current ? current->clipLength() : 0.0;
    // Until the first pass of a playThrough state is over, only transitions that test a trigger
    // may interrupt it; the others count as waiting.
    const bool holding =
        current && current->playThrough && curLength > 0 && L.cur.time + kTimeEpsilon < curLength;
    auto testsTrigger = [&](const AnimatorTransition& t) {
        for (const auto& c : t.conditions) {
            int i = controller_->parameterIndex(c);
            if (i >= 0 && controller_->parameters()[i].type == AnimatorParameterType::Trigger) return true;
        }
        return false;
    };
    const AnimatorTransition* chosen = nullptr;
    bool waiting = false;  // a transition was held back by the time: the next test may differ
    // Pass 0 tries the any-state transitions and pass 1 those of the current state, so an
    // any-state transition wins whatever its place in the list. Within a pass the first match in
    // list order wins.
    for (int pass = 0; pass < 2 && !chosen; ++pass) {
        for (const auto& t : def.transitions) {
            const bool any = t.from == AnimatorTransition::kAnyState;
            if (pass == 0 ? !any : (any || t.from != L.cur.state)) continue;
            if (any && t.to == L.cur.state && !t.canTransitionToSelf) continue;
            if (holding && !testsTrigger(t)) {
                waiting = true;
                continue;
            }
            if (!controller_->state(layer, t.to)) continue;
            if (!conditionsHold(t)) continue;
            // The conditions come first because a failed one needs a parameter change, which moves
            // paramsRevision_. A transition whose conditions hold can succeed through time alone,
            // so it must set waiting to prevent the quiet shortcut.
            if (!exitReached(t, layer)) {
                waiting = true;
                continue;
            }
            chosen = &t;
            break;
        }
    }
    if (!chosen) {
        if (!waiting) {
            L.quietController = controller_.get();
            L.quietRevision = controller_->revision();
            L.quietParams = paramsRevision_;
            L.quietState = L.cur.state;
        }
        return false;
    }
    // Taking a transition consumes the triggers it tested.
    for (const auto& c : chosen->conditions) {
        // Layers share the parameters, so a trigger used up here is already unset when later
        // layers are tested in the same evaluation.
        int i = controller_->parameterIndex(c);
        if (i >= 0 && controller_->parameters()[i].type == AnimatorParameterType::Trigger) setFlag(i, false);
    }
    startTransition(layer, chosen->to, chosen->duration, chosen->offset, out);
    return true;
}

// Offers each event to every component the object had at the start. A handler may destroy the
// animator, so self is checked after each call, before any member is touched. On false the
// remaining events are dropped and the caller must return at once.
bool Animator::dispatch(std::vector<FiredEvent>& events) {
    if (events.empty()) return true;
    SceneObject* owner = gameObject();
    if (!owner) return false;
    Ref<Animator> self(this);
    const unsigned resets = resetCount_;
    const AnimatorController* ctrl = controller_.get();
    std::vector<Ref<Component>> receivers;
    receivers.reserve(owner->components().size());
    for (auto& c : owner->components()) receivers.emplace_back(c.get());
    for (auto& e : events) {
        bool handled = false;
        for (auto& r : receivers) {
            Component* c = r.get();
            if (!c) continue;
            // The call stands left of || so that it runs even when an earlier component has
            // already handled the event.
            handled = Methods::call(c, e.method, e.arg) || handled;
            if (!self) return false;
        }
        if (!handled)
            warnOnce("event:" + e.method,
                     "animation event '" + e.method + "' on " + owner->name() + " has no receiver");
        if (resetCount_ != resets || controller_.get() != ctrl) return false;
    }
    events.clear();
    return true;
}

void Animator::evaluate(float dtIn) {
    if (!controller_) return;
    AnimatorControllerPtr keep = controller_;  // handlers may swap the controller
    ensureInit();
    // A negative or non-finite step counts as 0. Requests, entry events and transitions still go
    // through then; only time stands still.
    const double dt = std::isfinite(dtIn) && dtIn > 0 ? dtIn : 0.0;
    const unsigned resets = resetCount_;
    std::vector<FiredEvent> events;
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
        {
            // L must not outlive this block: handlers run by dispatch can clear or regrow layers_
            // and leave the reference dangling.
            LayerRun& L = layers_[li];
            if (L.hasPending) {
                L.hasPending = false;
                // A fade needs a source other than its destination. A crossFade to the state that
                // is already cur restarts it at once and ends any fade in progress.
                if (L.pendingFade > 0 && L.cur.state >= 0 && L.pendingState != L.cur.state) {
                    L.entryPending = false;
                    startTransition(li, L.pendingState, L.pendingFade, L.pendingNormalized, events);
                } else {
                    L.inTransition = false;
                    enterState(li, L.cur, L.pendingState, L.pendingNormalized, events);
                    L.entryPending = false;
                }
            } else if (L.entryPending) {
                // Fires the entry events of the default state, which ensureInit set without
                // enterState.
                L.entryPending = false;
                const AnimatorState* s = controller_->state(li, L.cur.state);
                if (s) collectEvents(*s, L.cur.time, L.cur.time, true, events);
            }
            L.prevCurTime = L.cur.time;
            advance(li, L.cur, dt, events);
            if (L.inTransition) {
                advance(li, L.next, dt, events);
                // The fade runs on dt itself, not scaled by speed, so it completes even when the
                // animator's speed is 0.
                L.fadeElapsed += static_cast<float>(dt);
                if (L.fadeElapsed + kTimeEpsilon >= L.fadeDuration) {
                    // The destination becomes cur with the time it has already played. Moving
                    // prevCurTime along keeps the old state's time out of the exit test that
                    // follows.
                    L.cur = L.next;
                    L.next = Playback{};
                    L.inTransition = false;
                    L.prevCurTime = L.cur.time;
                }
                poseDirty_ = true;
            }
            if (dt > 0) poseDirty_ = true;
        }
        // Events go out before the transition test, so a trigger set by a handler can start a
        // transition in this same evaluation. The entry events of that transition go out in the
        // second dispatch.
        if (!dispatch(events)) return;
        if (checkTransitions(li, events) && !dispatch(events)) return;
        if (resetCount_ != resets) return;
    }
    // While poses are off the dirty flag stays set, so the first evaluation after switching them
    // on catches up.
    if (posesActive() && poseDirty_) writePose();
}

// ---- poses ----

int Animator::boneIndex(const std::string& path) {
    auto it = boneByPath_.find(path);
    // A failed lookup is cached as -1 too, so a missing bone is searched for and reported once,
    // and one created later is found only after rebind.
    if (it != boneByPath_.end()) return it->second;
    int index = -1;
    if (SceneObject* root = gameObject()) {
        if (SceneObject* o = findBone(root, path)) {
            // Two paths naming the same bone ("Hips/Spine", "Spine") share its entry.
            for (size_t i = 0; i < bones_.size() && index < 0; ++i)
                if (bones_[i].object.get() == o) index = static_cast<int>(i);
            if (index < 0) {
                index = static_cast<int>(bones_.size());
                // The transform as it stands at this first lookup becomes the rest pose, which
                // stands in wherever a blend lacks a value for the bone.
                bones_.push_back(Bone{Ref<SceneObject>(o), o->transform().localRotation(),
                                      o->transform().localPosition()});
            }
        } else {
            warnOnce("bone:" + path, "animator on " + root->name() + ": bone '" + path + "' not found");
        }
    }
    boneByPath_.emplace(path, index);
    return index;
}

// Maps each track of the clip to an index in bones_, or -1. A changed track version rebuilds the
// list, so it stays in step with the clip's tracks.
const Animator::ClipBinding& Animator::bindingFor(const AnimationClip& clip) {
    ClipBinding& b = bindings_[&clip];
    if (b.version != clip.trackVersion()) {
        b.version = clip.trackVersion();
        b.boneOfTrack.clear();
        for (const auto& t : clip.tracks()) b.boneOfTrack.push_back(boneIndex(t.path));
    }
    return b;
}

void Animator::sampleState(int layer, const Playback& p, std::vector<BoneSample>& out,
                           std::vector<int>& touched) {
    touched.clear();
    const AnimatorState* s = controller_->state(layer, p.state);
    if (!s || !s->clip) return;
    const AnimationClip& clip = *s->clip;
    const ClipBinding& b = bindingFor(clip);
    // Sized only now, because bindingFor may have added bones.
    if (out.size() < bones_.size()) out.resize(bones_.size());
    const double len = clip.length();
    float t = 0;
    // At 5 seconds into a 2 second clip, a looping state samples at 1 and a non-looping one holds
    // its end at 2.
    if (len > 0) t = static_cast<float>(s->loops() ? std::fmod(p.time, len) : std::min(p.time, len));
    const auto& tracks = clip.tracks();
    for (size_t i = 0; i < tracks.size() && i < b.boneOfTrack.size(); ++i) {
        const int bone = b.boneOfTrack[i];
        if (bone < 0) continue;
        BoneSample& bs = out[bone];
        // Several tracks can feed one bone, so had keeps it from entering touched twice.
        bool had = bs.hasRotation || bs.hasPosition;
        bool r = tracks[i].sampleRotation(t, bs.rotation);
        bool q = tracks[i].samplePosition(t, bs.position);
        bs.hasRotation = bs.hasRotation || r;
        bs.hasPosition = bs.hasPosition || q;
        if (!had && (r || q)) touched.push_back(bone);
    }
}

// Builds the pose in result_ layer by layer, then copies it to the transforms. The sample buffers
// persist between calls and must be clear at the start, so each touched entry is reset after use;
// the touched lists spare a walk over every bone.
void Animator::writePose() {
    poseDirty_ = false;
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
        const LayerRun& L = layers_[li];
        const float layerWeight = li == 0 ? 1.0f : L.weight;
        if (layerWeight <= 0 || L.cur.state < 0) continue;
        sampleState(li, L.cur, sampleA_, touchedA_);
        float blend = 0;
        touchedB_.clear();
        if (L.inTransition) {
            sampleState(li, L.next, sampleB_, touchedB_);
            blend = L.fadeDuration > 0 ? mathf::clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
        }
        const size_t n = bones_.size();
        if (sampleA_.size() < n) sampleA_.resize(n);
        if (sampleB_.size() < n) sampleB_.resize(n);
        if (result_.size() < n) result_.resize(n);
        auto mix = [&](int bone) {
            const Bone& rest = bones_[bone];
            BoneSample& a = sampleA_[bone];
            BoneSample& b = sampleB_[bone];
            BoneSample& r = result_[bone];
            if (!r.hasRotation && !r.hasPosition) touchedResult_.push_back(bone);
            if (a.hasRotation || b.hasRotation) {
                // Where only one of the two states animates the bone, the rest pose takes the
                // other side, so the bone fades to or from rest.
                Quaternion from = a.hasRotation ? a.rotation : rest.restRotation;
                Quaternion to = b.hasRotation ? b.rotation : rest.restRotation;
                Quaternion v = blend > 0 ? Quaternion::slerp(from, to, blend) : from;
                // An upper layer blends over what the lower ones left in result_, or over rest if
                // they left this bone alone. At weight 0.25 the bone turns a quarter of the way
                // from there to this layer's value.
                Quaternion base = r.hasRotation ? r.rotation : rest.restRotation;
                r.rotation = layerWeight < 1 ? Quaternion::slerp(base, v, layerWeight) : v;
                r.hasRotation = true;
            }
            if (a.hasPosition || b.hasPosition) {
                Vector3 from = a.hasPosition ? a.position : rest.restPosition;
                Vector3 to = b.hasPosition ? b.position : rest.restPosition;
                Vector3 v = blend > 0 ? Vector3::lerp(from, to, blend) : from;
                Vector3 base = r.hasPosition ? r.position : rest.restPosition;
                r.position = layerWeight < 1 ? Vector3::lerp(base, v, layerWeight) : v;
                r.hasPosition = true;
            }
        };
        for (int bone : touchedA_) mix(bone);
        // Bones sampled by both states were mixed in the loop above; mixing them again would apply
        // the layer weight twice.
        for (int bone : touchedB_)
            if (!sampleA_[bone].hasRotation && !sampleA_[bone].hasPosition) mix(bone);
        for (int bone : touchedA_) sampleA_[bone] = BoneSample{};
        for (int bone : touchedB_) sampleB_[bone] = BoneSample{};
    }
    for (int bone : touchedResult_) {
        BoneSample& r = result_[bone];
        // A destroyed bone gives null and is skipped. Comparing first avoids setting a transform
        // that already has the value.
        if (SceneObject* o = bones_[bone].object.get()) {
            Transform& t = o->transform();
            if (r.hasRotation && !(t.localRotation() == r.rotation)) t.setLocalRotation(r.rotation);
            if (r.hasPosition && !(t.localPosition() == r.position)) t.setLocalPosition(r.position);
        }
        r = BoneSample{};
    }
    touchedResult_.clear();
}

// ---- lifecycle ----

void Animator::onEnable() {
    if (AnimationSystem* s = AnimationSystem::current()) {
        s->add(this);
        registered_ = true;
    }
    poseDirty_ = true;
}

// Unless the state is kept, resetRuntime also raises resetCount_, which stops an evaluation whose
// own handler disabled the animator.
void Animator::onDisable() {
    if (registered_)
        if (AnimationSystem* s = existingSystem()) s->remove(this);
    registered_ = false;
    if (!keepStateOnDisable) resetRuntime();
}

void Animator::onDestroy() {
    if (registered_)
        if (AnimationSystem* s = existingSystem()) s->remove(this);
    registered_ = false;
}

void Animator::inspect(Inspector& in) {
    in("speed", speed);
    in("evaluatePoses", evaluatePoses);
    in("alwaysEvaluatePose", alwaysEvaluatePose);
    in("useUnscaledTime", useUnscaledTime);
    in("keepStateOnDisable", keepStateOnDisable);
    // This call runs ensureInit, so params_ is filled before the loop below reads it.
    AnimatorStateInfo info = getCurrentStateInfo(0);
    in.readOnly("controller", controller_ ? controller_->name() : std::string());
    in.readOnly("state", info.name);
    in.readOnly("normalizedTime", info.normalizedTime);
    in.readOnly("length", info.length);
    in.readOnly("inTransition", isInTransition(0));
    nlohmann::json params = nlohmann::json::object();
    if (controller_) {
        const auto& defs = controller_->parameters();
        for (size_t i = 0; i < defs.size() && i < params_.size(); ++i) {
            switch (defs[i].type) {
                case AnimatorParameterType::Float:
                    params[defs[i].name] = params_[i].f;
                    break;
                case AnimatorParameterType::Int:
                    params[defs[i].name] = params_[i].i;
                    break;
                default:
                    params[defs[i].name] = params_[i].b;
                    break;
            }
        }
    }
    in.readOnly("parameters", params);
}

}  // namespace eng
