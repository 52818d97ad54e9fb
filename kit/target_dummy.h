#pragma once
// A practice target: takes any damage, counts the hits and the damage, and
// stands up again `resetDelay` seconds after it was knocked down.
#include "engine/core/component.h"
#include "kit/damage_receiver.h"

namespace kit {

class TargetDummy : public eng::Component, public DamageReceiver {
    VS_COMPONENT(TargetDummy)
  public:
    float maxHitPoints = 100;
    float hitPoints = 100;
    float resetDelay = 2.0f;
    int hits = 0;
    int knockdowns = 0;
    int explosionHits = 0;
    float totalDamage = 0;
    float lastDamage = 0;
    bool down = false;

    void receiveDamage(const DamageInfo& info) override;
    // Back to full hit points and zeroed counters.
    void resetCounters();

    void onFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    float downTime_ = 0;
};

}  // namespace kit
