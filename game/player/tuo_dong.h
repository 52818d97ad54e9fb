#pragma once
// Drag scrollers: plain objects whose owner calls pcUpdate() every frame to
// scroll a list vertically while the mouse button (or the first finger) is
// held. tuoDong (the level map) drags one of two lists, chosen by where the
// press lands; tuoDong_weaponUI (the arsenal) drags one list from a strip
// along the left edge.
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class RectTransform;
}

namespace game {

class tuoDong {
  public:
    eng::Ref<eng::RectTransform> leftTransform;  // the left list
    eng::Ref<eng::RectTransform> transform;      // the right list
    float minY = 38, maxY = 224;
    eng::Vector3 p0, p1, p2;
    float y0_ = 0;
    bool isRight = true;

    void pcUpdate();
};

class tuoDong_weaponUI {
  public:
    eng::Ref<eng::RectTransform> transform;  // the list
    float minY = -4.5f, maxY = 267.5f;
    static constexpr float kStripWidth = 135.0f;  // pixels from the left edge
    eng::Vector3 p0, p1, p2;
    float y0_ = 0;
    bool isRight = true;  // not read

    void pcUpdate();
};

}  // namespace game
