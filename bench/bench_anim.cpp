// links: engine_anim
// Cost of one animation late frame for a crowd of humanoids (15 bones, a
// looping clip with events, AniState-keyed states), with poses written and
// with the headless "no poses" mode.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"

namespace {

using namespace eng;

// Receives the clips' "ShootEnd" events, so the measured frame includes delivering them to a
// component.
class Receiver : public Component {
    VS_COMPONENT(Receiver)
  public:
    int shots = 0;
    void ShootEnd() { ++shots; }
};
VS_METHOD(Receiver, ShootEnd);

const char* kBones[] = {"Hips",         "Spine",        "Chest",         "Neck",          "Head",
                        "LeftUpperArm", "LeftLowerArm", "RightUpperArm", "RightLowerArm", "LeftUpperLeg",
                        "LeftLowerLeg", "LeftFoot",     "RightUpperLeg", "RightLowerLeg", "RightFoot"};

// Each bone gets five rotation keys at quarter lengths, alternating between -swing and +swing.
// With length 0.6 and swing 10 that is -10 at 0, 10 at 0.15, -10 at 0.3, 10 at 0.45 and -10 at
// 0.6. The first and last keys agree, so the loop has no jump.
AnimationClipPtr makeClip(const std::string& name, float length, float swing) {
    auto c = std::make_shared<AnimationClip>(name, length, true);
    for (const char* b : kBones)
        for (int k = 0; k <= 4; ++k)
            c->addRotationKey(b, length * k / 4.0f, Vector3{swing * ((k % 2) ? 1.0f : -1.0f), 0, 0});
    c->addPositionKey("Hips", 0, {0, 1, 0});
    c->addPositionKey("Hips", length * 0.5f, {0, 1.05f, 0});
    c->addPositionKey("Hips", length, {0, 1, 0});
    c->addEvent(length * 0.5f, "ShootEnd");
    return c;
}

void run(benchmark::State& state, bool poses) {
    Engine engine;
    auto ctrl = std::make_shared<AnimatorController>("Soldier");
    ctrl->addInt("AniState");
    const char* names[] = {"Idle", "Walk", "Run", "AimFire"};
    for (int i = 0; i < 4; ++i) {
        // The four clips last 0.6, 0.8, 1.0 and 1.2 seconds with swings of 10, 15, 20 and 25, so
        // the states differ in length and pose.
        ctrl->addState(names[i], makeClip(names[i], 0.6f + 0.2f * i, 10.0f + 5 * i));
        ctrl->addIntKeyedState("AniState", i, names[i], 0.15f);
    }
    const int count = static_cast<int>(state.range(0));
    std::vector<Animator*> animators;
    for (int i = 0; i < count; ++i) {
        SceneObject* root = SceneObject::create("enemy" + std::to_string(i));
        SceneObject* parent = SceneObject::create("Model", root);
        // Bones hang flat under "Model" instead of forming a chain; their names must match those
        // used for the clip's keys.
        for (const char* b : kBones) SceneObject::create(b, parent);
        root->addComponent<Receiver>();
        animators.push_back(root->addComponent<Animator>(ctrl));
    }
    // This switch is global, so it is turned back on after the loop to keep a headless run from
    // affecting later benchmarks.
    Animator::setGlobalPoseEvaluation(poses);
    int frame = 0;
    for (auto _ : state) {
        // Every 30 frames, half a simulated second, each animator moves on to the next state. At
        // frame 30 animator 0 gets 1 and animator 3 wraps to 0, so the crowd stays spread over all
        // four states and transitions are part of the cost.
        if (++frame % 30 == 0)
            for (size_t i = 0; i < animators.size(); ++i)
                animators[i]->setInteger("AniState", static_cast<int>((i + frame / 30) % 4));
        engine.step(1.0f / 60.0f);
    }
    Animator::setGlobalPoseEvaluation(true);
    // One item is one animator advanced by one frame, which makes crowds of 20 and 100 comparable.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AnimatorFramePoses(benchmark::State& s) {
    run(s, true);
}
void BM_AnimatorFrameHeadless(benchmark::State& s) {
    run(s, false);
}
BENCHMARK(BM_AnimatorFramePoses)->Arg(20)->Arg(100);
BENCHMARK(BM_AnimatorFrameHeadless)->Arg(20)->Arg(100);

}  // namespace
