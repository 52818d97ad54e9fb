#pragma once
// Stretches a design width to the screen's width: on the first frame the
// rectangle's width goes through adjustCanvas::toFixWidth (height unchanged).
#include "engine/core/component.h"

namespace game {

class toFixWidth : public eng::Component {
    VS_COMPONENT(toFixWidth)
  public:
    void onStart() override;
};

}  // namespace game
