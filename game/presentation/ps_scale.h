#pragma once
// Shrinks the particle effects below the object (effects made for the world
// shown on the interface): local scaling at psScaleFloat.
#include "engine/core/component.h"

namespace game {

class PSScale : public eng::Component {
    VS_COMPONENT(PSScale)
  public:
    float psScaleFloat = 0.15f;
    void onStart() override;
    void inspect(eng::Inspector& in) override { in("psScaleFloat", psScaleFloat); }
};

}  // namespace game
