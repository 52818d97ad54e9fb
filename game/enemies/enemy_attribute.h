#pragma once
// An enemy's attack values (data only).
#include "engine/core/component.h"

namespace game {

class enemyAttribute : public eng::Component {
    VS_COMPONENT(enemyAttribute)
  public:
    float ap = 3, minAp = 3, maxAp = 5;
    void inspect(eng::Inspector& in) override {
        in("ap", ap);
        in("minAp", minAp);
        in("maxAp", maxAp);
    }
};

}  // namespace game
