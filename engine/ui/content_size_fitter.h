#pragma once
// Sizes its object's rectangle to its content along each axis: the preferred
// size of a grid layout on the same object, else of a graphic on it (a text's
// extent, an image's sprite), overridden by a LayoutElement's preferred sizes.
// Scroll-view contents use it to grow with their grid.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class ContentSizeFitter : public Component {
    VS_COMPONENT(ContentSizeFitter)

  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // The content's size along both axes (negative when nothing gives one).
    Vector2 contentSize() const;
    // Resizes now (the layout pass calls this every frame).
    void setLayout();
};

}  // namespace eng
