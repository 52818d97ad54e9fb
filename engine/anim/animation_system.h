#pragma once
// Runs every enabled Animator once per frame in the late stage, after the
// components' late frame callbacks, with the scaled frame time.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/system.h"

namespace eng {

class Animator;

class AnimationSystem : public EngineSystem {
  public:
    // The running engine's system (created on first use), or null with no engine.
    static AnimationSystem* current();

    // Before tweens, so a tween may still move an animated object.
    int order() const override { return -20; }
    void onLateFrame() override;

    void add(Animator* a);
    void remove(Animator* a);
    size_t animatorCount() const { return animators_.size(); }

  private:
    std::vector<Animator*> animators_;
    std::vector<Ref<Animator>> snapshot_;
};

}  // namespace eng
