#pragma once
// A pulse: from its first frame the object's scale goes to 1 and back to
// where it started, 0.5 s each way, for ever.
#include "engine/core/component.h"

namespace game {

class scaleEffect : public eng::Component {
    VS_COMPONENT(scaleEffect)
  public:
    void onStart() override;
};

}  // namespace game
