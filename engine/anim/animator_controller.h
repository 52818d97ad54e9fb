#pragma once
// An animation state machine as data, shared by every animator that uses it:
// named parameters with defaults, layers of states (each playing one clip),
// and transitions between them, taken when their conditions on the
// parameters hold (and, optionally, once the source state reached an exit
// time), cross-fading over a blend duration.
//
//   auto c = std::make_shared<AnimatorController>("Soldier");
//   c->addInt("AniState");
//   c->addTrigger("Die");
//   c->addState("Idle", idleClip);                  // the first state is the default
//   c->addState("AimFire", fireClip);
//   c->addIntKeyedState("AniState", 3, "AimFire");  // any state -> AimFire while AniState == 3
//   c->addAnyStateTransition("Die").ifTrigger("Die");
//   c->addTransition("AimFire", "Idle").exitAfter(1.0f);
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace eng {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Int;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode {
    If,        // bool or trigger is set
    IfNot,     // bool is clear
    Greater,   // float or int > threshold
    Less,      // float or int < threshold
    Equals,    // int == threshold
    NotEqual,  // int != threshold
};

// Where a condition's parameter was last found in a controller's list: a hint,
// checked against the name before it is used (conditions may be copied into
// another controller). A copy starts without one.
struct ParameterHint {
    mutable std::atomic<int> index{-1};
    ParameterHint() = default;
    ParameterHint(const ParameterHint&) {}
    ParameterHint& operator=(const ParameterHint&) {
        index.store(-1, std::memory_order_relaxed);
        return *this;
    }
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
    ParameterHint hint;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;

    int from = kAnyState;                       // source state index, or kAnyState
    int to = 0;                                 // destination state index
    std::vector<AnimatorCondition> conditions;  // all must hold
    // With an exit time the transition waits until the source state's
    // normalized time reaches it (for looping states with an exit time
    // below 1: each time a loop passes that point).
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.1f;  // cross-fade in seconds; 0 switches at once
    float offset = 0.0f;    // normalized start time in the destination
    // Any-state transitions only: whether it may restart the state it leads to.
    bool canTransitionToSelf = false;

    // Builder helpers.
    AnimatorTransition& when(const std::string& param, AnimatorConditionMode mode, float threshold = 0) {
        conditions.push_back({mode, param, threshold, {}});
        return *this;
    }
    AnimatorTransition& ifTrigger(const std::string& trigger) {
        return when(trigger, AnimatorConditionMode::If);
    }
    AnimatorTransition& ifBool(const std::string& param, bool value) {
        return when(param, value ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot);
    }
    AnimatorTransition& ifEquals(const std::string& param, int value) {
        return when(param, AnimatorConditionMode::Equals, static_cast<float>(value));
    }
    AnimatorTransition& ifGreater(const std::string& param, float v) {
        return when(param, AnimatorConditionMode::Greater, v);
    }
    AnimatorTransition& ifLess(const std::string& param, float v) {
        return when(param, AnimatorConditionMode::Less, v);
    }
    AnimatorTransition& exitAfter(float normalizedTime) {
        hasExitTime = true;
        exitTime = normalizedTime;
        return *this;
    }
    AnimatorTransition& blend(float seconds) {
        duration = seconds;
        return *this;
    }
    AnimatorTransition& toSelf(bool allowed = true) {
        canTransitionToSelf = allowed;
        return *this;
    }
};

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;     // may be empty: a state without motion, 1 s long
    float speed = 1.0f;        // playback rate (negative values are treated as 0)
    std::optional<bool> loop;  // overrides the clip's loop flag when set
    // A one-shot reaction (a stagger on a trigger) that plays to its end
    // before anything but a trigger transition may leave it, so transitions
    // keyed by "AniState" pick up again only once it is done.
    bool playThrough = false;

    float clipLength() const { return clip ? clip->length() : 1.0f; }
    bool loops() const { return loop.value_or(clip ? clip->loop() : false); }
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;  // layers above the first override the bones they animate by their weight
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::deque<AnimatorTransition> transitions;  // deque: references stay valid while building
};

class AnimatorController {
  public:
    explicit AnimatorController(std::string name = {});

    const std::string& name() const { return name_; }

    // Parameters (a second parameter with the same name is refused with a warning).
    void addFloat(const std::string& name, float defaultValue = 0);
    void addInt(const std::string& name, int defaultValue = 0);
    void addBool(const std::string& name, bool defaultValue = false);
    void addTrigger(const std::string& name);
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    int parameterIndex(const std::string& name) const;  // -1 if unknown
    int parameterIndex(const AnimatorCondition& c) const;  // of c.parameter

    // Layers. The controller starts with one layer named "Base Layer".
    int addLayer(const std::string& name, float weight = 1.0f);
    int layerCount() const { return static_cast<int>(layers_.size()); }
    const AnimatorLayer& layer(int i) const { return layers_[i]; }
    int layerIndex(const std::string& name) const;

    // States. The first state of a layer is its default until setDefaultState.
    // Returns the state's index in its layer (the existing one if the name is taken).
    int addState(const std::string& name, AnimationClipPtr clip, float speed = 1.0f,
                 std::optional<bool> loop = std::nullopt, int layer = 0);
    void setDefaultState(const std::string& name, int layer = 0);
    int stateIndex(const std::string& name, int layer = 0) const;  // -1 if unknown
    const AnimatorState* state(int layer, int index) const;
    AnimatorState* mutableState(const std::string& name, int layer = 0);

    // Transitions (unknown states are reported and give a transition that never fires).
    AnimatorTransition& addTransition(const std::string& from, const std::string& to, int layer = 0);
    AnimatorTransition& addAnyStateTransition(const std::string& to, int layer = 0);
    // The common case of the game's enemies: an integer parameter picks the
    // state. Adds "any state -> state when param == value" (never to self).
    AnimatorTransition& addIntKeyedState(const std::string& param, int value, const std::string& state,
                                         float blendSeconds = 0.1f, int layer = 0);

    // Grows with every edit made through the calls above (a value no other
    // controller ever had). Animators keep a layer's "no transition can fire"
    // answer while it, their parameters and their state stand, so a state or
    // transition changed in place later through a kept pointer or reference
    // must be followed by edited().
    uint64_t revision() const { return revision_; }
    void edited();

    // Every distinct clip of the states, in order of first use (what the game
    // walks to add its events).
    std::vector<AnimationClipPtr> clips() const;
    AnimationClipPtr findClip(const std::string& clipName) const;

  private:
    bool validLayer(int layer, const char* what) const;
    void addParameter(AnimatorParameter p);
    AnimatorTransition& addTransitionImpl(int from, const std::string& to, int layer);

    std::string name_;
    uint64_t revision_ = 0;
    std::vector<AnimatorParameter> parameters_;
    std::deque<AnimatorLayer> layers_;  // deque: transition references survive new layers
    AnimatorTransition invalid_;        // handed out for bad requests; never evaluated
};

// Inline: an animator asks these for every transition it tests each frame.
inline int AnimatorController::parameterIndex(const std::string& name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

inline int AnimatorController::parameterIndex(const AnimatorCondition& c) const {
    const int hint = c.hint.index.load(std::memory_order_relaxed);
    // Parameters are only ever appended and their names are unique: a name found
    // at the hint is the only match.
    if (hint >= 0 && static_cast<size_t>(hint) < parameters_.size() && parameters_[hint].name == c.parameter)
        return hint;
    const int i = parameterIndex(c.parameter);
    if (i >= 0) c.hint.index.store(i, std::memory_order_relaxed);
    return i;
}

inline const AnimatorState* AnimatorController::state(int layer, int index) const {
    if (layer < 0 || layer >= layerCount()) return nullptr;
    const auto& st = layers_[layer].states;
    if (index < 0 || index >= static_cast<int>(st.size())) return nullptr;
    return &st[index];
}

using AnimatorControllerPtr = std::shared_ptr<AnimatorController>;

}  // namespace eng
