#pragma once
// Keeps a piece of interface inside the screen's safe area (Screen::safeInsets,
// pixels, turned into canvas units every late frame):
//   - a stretched rectangle (anchors spanning its parent) gets the insets as
//     its offsets, so what is anchored to its edges stays clear of cut-outs;
//   - an element anchored to a point is moved in by the insets of the edges
//     its anchor touches (a top-left panel by the left and top insets).
// The element's own offsets or position when it was enabled are the base.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class SafeArea : public Component {
    VS_COMPONENT(SafeArea)
  public:
    void onEnable() override;
    void onLateFrame() override;

  private:
    void apply();
    bool based_ = false;
    Vector2 baseMin_, baseMax_, basePosition_;
};

}  // namespace eng
