#pragma once
// Plays every tween once a frame, in the late stage after animation, before
// the interface is laid out.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/system.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween_base.h"

namespace eng {

class TweenSystem : public EngineSystem {
  public:
    // After animation (order 0) in the late stage.
    int order() const override { return 50; }
    void onLateFrame() override;

    // Starts playing `t` (from this frame's late stage on).
    void add(std::shared_ptr<detail::TweenBase> t);
    // Tweens owned by `key` (top level only); completed first with `complete`.
    int kill(const void* key, bool complete);
    int killAll(bool complete);
    bool isTweening(const void* key) const;
    // Tweens that are still playing or waiting (top level; a sequence counts once).
    size_t activeCount() const;

    // The ease new tweens get (OutQuad unless changed).
    Ease defaultEase() const { return defaultEase_; }
    void setDefaultEase(Ease e) { defaultEase_ = e; }

  private:
    std::vector<std::shared_ptr<detail::TweenBase>> tweens_;
    Ease defaultEase_ = Ease::OutQuad;
    bool updating_ = false;
};

}  // namespace eng
