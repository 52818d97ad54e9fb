#pragma once
// Keeps a piece of interface inside the screen's safe area (Screen::safeInsets,
// pixels, turned into canvas units every late frame, when anything it
// depends on moved):
//   - a stretched rectangle (anchors spanning its parent) gets the insets as
//     its offsets, so what is anchored to its edges stays clear of cut-outs;
//   - an element anchored to a point is moved in by the insets of the edges
//     its anchor touches (a top-left panel by the left and top insets).
// The element's own offsets or position when it was enabled are the base.
#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Canvas;
class RectTransform;

class SafeArea : public Component {
    VS_COMPONENT(SafeArea)
  public:
    void onEnable() override;
    void onLateFrame() override;

  private:
    // What the placement depends on: any rectangle's anchors or size, the
    // hierarchy, the screen, the canvas scale, the insets and where the
    // element's transform is (code or a tween may move it).
    struct Inputs {
        uint64_t rects = 0, structure = 0;
        Vector2 screen;
        float scale = 1;
        std::array<float, 4> insets{};
        Vector3 local;
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputs(float scale) const;
    void apply();
    void place(RectTransform& rt, float scale);
    bool based_ = false;
    Vector2 baseMin_, baseMax_, basePosition_;
    std::optional<Inputs> seen_;  // after the last placement
    Ref<RectTransform> rect_;
    Ref<Canvas> canvas_;
};

}  // namespace eng
