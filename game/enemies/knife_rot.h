#pragma once
// A spinning prop: turns by rot x speed degrees a second in its own space.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class KnifeRot : public eng::Component {
    VS_COMPONENT(KnifeRot)
  public:
    float speed = 20;
    eng::Vector3 rot{90, 0, 0};
    void onFrame() override;
    void inspect(eng::Inspector& in) override { in("speed", speed); }
};

}  // namespace game
