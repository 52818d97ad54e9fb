#pragma once
// Keeps its object (a root object) across scene loads.
#include "engine/core/component.h"

namespace game {

class DontDestroy : public eng::Component {
    VS_COMPONENT(DontDestroy)
  public:
    void onCreate() override;
};

}  // namespace game
