#pragma once
// Plays an AnimatorController on a scene object: keeps the parameter values
// and the playing state of each layer, takes transitions, dispatches clip
// events to the components of its object (eng::Methods::call by method name)
// and writes the key-framed local rotations and positions of the bones found
// under its object, cross-fading on state changes.
//
// Evaluated by the AnimationSystem in the late frame stage with the scaled
// frame time (a time scale of 0 freezes it). A clip event fires exactly once
// each time playback passes its time: once per loop of a looping state, at
// entry for an event at the entry time (time 0 unless an offset is asked),
// and for every pass a long frame spans. Parameter changes and play() take
// effect at the next evaluation.
//
// Poses cost more than the rest; a headless run may switch them off for all
// animators (setGlobalPoseEvaluation(false)) and keep them only where
// gameplay reads bones (alwaysEvaluatePose). States, timing and events run
// either way.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {

class SceneObject;

struct AnimatorStateInfo {
    std::string name;          // empty when there is no state
    float length = 0;          // seconds one pass takes at the current speed (clip length at speed 0)
    float normalizedTime = 0;  // passes completed plus the fraction of the current one
    bool loop = false;
    float speed = 0;  // state speed times animator speed
    bool isName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
    VS_COMPONENT(Animator)
  public:
    Animator() = default;
    explicit Animator(AnimatorControllerPtr controller) : controller_(std::move(controller)) {}
    // A copy takes the settings and the controller, not the playback state.
    Animator(const Animator& o);
    ~Animator() override;

    // Settings.
    float speed = 1.0f;               // multiplies every state's speed (negative counts as 0)
    bool evaluatePoses = true;        // write bone poses at all
    bool alwaysEvaluatePose = false;  // write poses even when the global mode is off
    bool useUnscaledTime = false;     // run on real frame time (ignores the time scale)
    bool keepStateOnDisable = false;  // otherwise disabling resets states and parameters

    static void setGlobalPoseEvaluation(bool on);
    static bool globalPoseEvaluation();
    // Whether this animator writes poses now (its flags and the global mode).
    bool posesActive() const;

    void setController(AnimatorControllerPtr c);
    const AnimatorControllerPtr& controller() const { return controller_; }

    // Parameters. An unknown name or a type mismatch is reported once per
    // animator and name, and changes nothing (reads give 0 / false).
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name) const;
    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name) const;
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    // A trigger stays set until a transition that tests it is taken, or until reset.
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool isTriggerSet(const std::string& name) const;
    bool hasParameter(const std::string& name) const;

    // Switches to a state at the next evaluation (layer -1: the first layer
    // that has it), starting at a normalized time.
    void play(const std::string& stateName, int layer = -1, float normalizedTime = 0.0f);
    // The same with a cross-fade of `seconds`.
    void crossFade(const std::string& stateName, float seconds, int layer = -1, float normalizedTime = 0.0f);

    // The playing state of a layer (the source state during a transition).
    AnimatorStateInfo getCurrentStateInfo(int layer = 0) const;
    // The destination state during a transition (empty otherwise).
    AnimatorStateInfo getNextStateInfo(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    int layerCount() const;
    float getLayerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);

    // Advances by dt seconds of animation time: states, transitions, events
    // and (when active) the pose. The animation system calls it every late frame.
    void evaluate(float dt);
    // Forgets the cached bones (after the bone hierarchy changed).
    void rebind();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void inspect(Inspector& in) override;

  private:
    struct Playback {
        int state = -1;
        double time = 0;  // clip seconds since the state was entered (grows past the length)
    };
    struct LayerRun {
        Playback cur, next;
        double prevCurTime = 0;
        bool inTransition = false;
        bool entryPending = true;  // cur was entered and its entry events have not fired
        float fadeElapsed = 0, fadeDuration = 0;
        float weight = 1;
        bool hasPending = false;
        int pendingState = -1;
        float pendingNormalized = 0;
        float pendingFade = 0;
        // The last transition test found nothing for reasons time cannot
        // change (no condition held, no exit time was waiting): while the
        // controller, its revision, the parameters and the state are these,
        // the next test finds nothing too.
        const AnimatorController* quietController = nullptr;
        uint64_t quietRevision = 0, quietParams = 0;
        int quietState = -1;
    };
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct FiredEvent {
        std::string method;
        MethodArg arg;
    };
    struct Bone {
        Ref<SceneObject> object;
        Quaternion restRotation;
        Vector3 restPosition;
    };
    struct ClipBinding {
        unsigned version = ~0u;
        std::vector<int> boneOfTrack;
    };
    struct BoneSample {
        Quaternion rotation;
        Vector3 position;
        bool hasRotation = false;
        bool hasPosition = false;
    };

    void ensureInit() const;
    void resetRuntime();
    int paramFor(const std::string& name, AnimatorParameterType type, const char* op) const;
    void warnOnce(const std::string& key, const std::string& message) const;
    float stateRate(const AnimatorState& s) const;
    AnimatorStateInfo infoFor(int layer, const Playback& p) const;

    void enterState(int layer, Playback& p, int state, float normalized, std::vector<FiredEvent>& out);
    void startTransition(int layer, int dest, float duration, float normalizedOffset,
                         std::vector<FiredEvent>& out);
    void advance(int layer, Playback& p, double dt, std::vector<FiredEvent>& out) const;
    void collectEvents(const AnimatorState& s, double t0, double t1, bool includeStart,
                       std::vector<FiredEvent>& out) const;
    void setFlag(int param, bool value);
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitReached(const AnimatorTransition& t, int layer) const;
    bool checkTransitions(int layer, std::vector<FiredEvent>& out);
    // False when the animator (or its object) went away or was reset during the calls.
    bool dispatch(std::vector<FiredEvent>& events);

    int boneIndex(const std::string& path);
    const ClipBinding& bindingFor(const AnimationClip& clip);
    void sampleState(int layer, const Playback& p, std::vector<BoneSample>& out, std::vector<int>& touched);
    void writePose();

    AnimatorControllerPtr controller_;

    // Playback state (not copied).
    mutable const AnimatorController* bound_ = nullptr;
    mutable std::vector<ParamValue> params_;
    // Grows whenever a parameter takes another value (or the list changes).
    mutable uint64_t paramsRevision_ = 1;
    mutable std::vector<LayerRun> layers_;
    mutable std::vector<std::string> warned_;
    unsigned resetCount_ = 0;
    bool poseDirty_ = true;

    // Bone cache (not copied).
    std::vector<Bone> bones_;
    std::unordered_map<std::string, int> boneByPath_;
    std::unordered_map<const AnimationClip*, ClipBinding> bindings_;
    std::vector<BoneSample> sampleA_, sampleB_, result_;
    std::vector<int> touchedA_, touchedB_, touchedResult_;
    bool registered_ = false;
};

}  // namespace eng
