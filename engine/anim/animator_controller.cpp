/*
 * Builds and searches the data of an animation state machine. Transitions refer to states by
 * index: names are resolved once, when the transition is added, so both states must already exist
 * by then. Edits pass through edited(), which stamps a fresh revision that animators can compare.
 * A failed lookup gives -1 or null, and a transition that cannot be added gives the spare
 * invalid_, so building carries on.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

namespace {
std::atomic<uint64_t> g_revisions{0};
}  // namespace

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {
    edited();
    // Layer 0 exists from the start, so the default layer argument of the other calls is valid.
    // Its defaultState of 0 points at no state until the first addState.
    layers_.push_back(AnimatorLayer{"Base Layer", 1.0f, 0, {}, {}});
}

// The counter is shared by all controllers, so two of them cannot hold the same number. Relaxed
// order is enough, as only the uniqueness of the value matters and no other data is published
// through it. The first stamp handed out is 1.
void AnimatorController::edited() { revision_ = g_revisions.fetch_add(1, std::memory_order_relaxed) + 1; }

void AnimatorController::addParameter(AnimatorParameter p) {
    edited();
    if (p.name.empty()) {
        log::warning("animator controller ", name_, ": parameter without a name ignored");
        return;
    }
    // The first parameter keeps its type and default, even if the second differs in both. Unique
    // names are what let parameterIndex accept a match at a hint without searching further.
    if (parameterIndex(p.name) >= 0) {
        log::warning("animator controller ", name_, ": parameter ", p.name, " already exists");
        return;
    }
    parameters_.push_back(std::move(p));
}

void AnimatorController::addFloat(const std::string& name, float v) {
    AnimatorParameter p{name, AnimatorParameterType::Float};
    p.defaultFloat = v;
    addParameter(std::move(p));
}
void AnimatorController::addInt(const std::string& name, int v) {
    AnimatorParameter p{name, AnimatorParameterType::Int};
    p.defaultInt = v;
    addParameter(std::move(p));
}
void AnimatorController::addBool(const std::string& name, bool v) {
    AnimatorParameter p{name, AnimatorParameterType::Bool};
    p.defaultBool = v;
    addParameter(std::move(p));
}
void AnimatorController::addTrigger(const std::string& name) {
    addParameter(AnimatorParameter{name, AnimatorParameterType::Trigger});
}

// Layer names are not checked for duplicates; layerIndex finds the first one. The first call
// returns 1, since the base layer holds 0.
int AnimatorController::addLayer(const std::string& name, float weight) {
    edited();
    layers_.push_back(AnimatorLayer{name, mathf::clamp01(weight), 0, {}, {}});
    return static_cast<int>(layers_.size()) - 1;
}

int AnimatorController::layerIndex(const std::string& name) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool AnimatorController::validLayer(int layer, const char* what) const {
    if (layer >= 0 && layer < layerCount()) return true;
    log::warning("animator controller ", name_, ": ", what, " on missing layer ", layer);
    return false;
}

int AnimatorController::addState(const std::string& name, AnimationClipPtr clip, float speed,
                                 std::optional<bool> loop, int layer) {
    if (!validLayer(layer, "addState")) return -1;
    edited();
    AnimatorLayer& l = layers_[layer];
    // A taken name leaves the existing state as it is: the clip, speed and loop passed here are
    // dropped.
    if (int existing = stateIndex(name, layer); existing >= 0) {
        log::warning("animator controller ", name_, ": state ", name, " already exists");
        return existing;
    }
    // The isfinite test is needed for NaN, for which speed < 0 is false.
    if (!std::isfinite(speed) || speed < 0) {
        log::warning("animator controller ", name_, ": state ", name, " has speed ", speed, ", using 0");
        speed = 0;
    }
    // States are only appended, so the index returned here and those stored in transitions stay
    // right as the layer grows.
    l.states.push_back(AnimatorState{name, std::move(clip), speed, loop});
    return static_cast<int>(l.states.size()) - 1;
}

void AnimatorController::setDefaultState(const std::string& name, int layer) {
    edited();
    if (!validLayer(layer, "setDefaultState")) return;
    int i = stateIndex(name, layer);
    // An unknown name leaves the previous default in place, so the state has to be added first.
    if (i < 0) {
        log::warning("animator controller ", name_, ": default state ", name, " does not exist");
        return;
    }
    layers_[layer].defaultState = i;
}

int AnimatorController::stateIndex(const std::string& name, int layer) const {
    if (layer < 0 || layer >= layerCount()) return -1;
    const auto& st = layers_[layer].states;
    for (size_t i = 0; i < st.size(); ++i)
        if (st[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into a vector, so a later addState on the same layer may invalidate it. A bad
// layer also ends in null, because stateIndex checks the range itself.
AnimatorState* AnimatorController::mutableState(const std::string& name, int layer) {
    edited();
    int i = stateIndex(name, layer);
    return i < 0 ? nullptr : &layers_[layer].states[i];
}

// Expects from to be resolved already, to a state index or kAnyState; only the destination is
// looked up here.
AnimatorTransition& AnimatorController::addTransitionImpl(int from, const std::string& to, int layer) {
    edited();
    int dest = stateIndex(to, layer);
    if (dest < 0) {
        log::warning("animator controller ", name_, ": transition to unknown state ", to);
        // Resetting drops whatever an earlier failed request chained onto the shared spare. The
        // caller can still chain builder calls on it, which then change no layer.
        invalid_ = AnimatorTransition{};
        return invalid_;
    }
    AnimatorTransition t;
    t.from = from;
    t.to = dest;
    layers_[layer].transitions.push_back(t);
    // Returns the stored element rather than the local t, so conditions chained by the caller land
    // in the layer.
    return layers_[layer].transitions.back();
}

AnimatorTransition& AnimatorController::addTransition(const std::string& from, const std::string& to,
                                                      int layer) {
    if (!validLayer(layer, "addTransition")) return invalid_;
    int src = stateIndex(from, layer);
    if (src < 0) {
        log::warning("animator controller ", name_, ": transition from unknown state ", from);
        invalid_ = AnimatorTransition{};
        return invalid_;
    }
    return addTransitionImpl(src, to, layer);
}

AnimatorTransition& AnimatorController::addAnyStateTransition(const std::string& to, int layer) {
    if (!validLayer(layer, "addAnyStateTransition")) return invalid_;
    return addTransitionImpl(AnimatorTransition::kAnyState, to, layer);
}

AnimatorTransition& AnimatorController::addIntKeyedState(const std::string& param, int value,
                                                         const std::string& state, float blendSeconds,
                                                         int layer) {
    // Creates the parameter on first use with default 0, so several states can be keyed to one
    // parameter without declaring it. This happens before the state is looked up, so an unknown
    // state still leaves the parameter behind.
    if (parameterIndex(param) < 0) addInt(param);
    return addAnyStateTransition(state, layer).ifEquals(param, value).blend(blendSeconds).toSelf(false);
}

std::vector<AnimationClipPtr> AnimatorController::clips() const {
    std::vector<AnimationClipPtr> out;
    for (const auto& l : layers_)
        for (const auto& s : l.states)
            if (s.clip && std::find(out.begin(), out.end(), s.clip) == out.end()) out.push_back(s.clip);
    return out;
}

// With equal clip names, the lowest layer wins, then the state added first.
AnimationClipPtr AnimatorController::findClip(const std::string& clipName) const {
    for (const auto& l : layers_)
        for (const auto& s : l.states)
            if (s.clip && s.clip->name() == clipName) return s.clip;
    return nullptr;
}

}  // namespace eng
