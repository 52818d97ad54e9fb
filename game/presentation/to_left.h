#pragma once
// Keeps a design x's share of the screen width: on the first frame the
// rectangle's anchored x goes through adjustCanvas::toLeft (y unchanged).
#include "engine/core/component.h"

namespace game {

class toLeft : public eng::Component {
    VS_COMPONENT(toLeft)
  public:
    void onStart() override;
};

}  // namespace game
