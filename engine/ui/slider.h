#pragma once
// A value between minValue and maxValue shown by a fill rectangle and a handle,
// set by code or by pressing and dragging along the slider. Changes raise
// onValueChanged(value). With wholeNumbers the value is rounded.
//
// The fill rectangle's far anchor and the handle's anchors follow the
// normalised value along the direction; pointer positions are read in the
// handle's parent rectangle (the slide area), else the fill's parent, else the
// slider's own rectangle. A press on the handle keeps its offset from the
// handle's centre; a press elsewhere jumps there.
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace eng {

class RectTransform;

class Slider : public Selectable {
    VS_COMPONENT(Slider)

  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void setRange(float min, float max);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool b);
    Direction direction = Direction::LeftToRight;

    float value() const { return value_; }
    // Clamped (and rounded); raises onValueChanged when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float n);

    // What one press of left or right (up or down when vertical) adds while
    // selected; 0 steps a twentieth of the range (1 with whole numbers).
    float navigationStep = 0.0f;
    bool onMove(MoveDirection d) override;

    UiEvent<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    bool handles(UiEventType type) const override;
    void onPointerEvent(UiEventType type, PointerEventData& data) override;
    void onEnable() override;
    void onCloned(const CloneMap& map) override;
    void inspect(Inspector& in) override;

    // Re-applies the value to the fill and the handle.
    void updateVisuals();

  private:
    void set(float v, bool notify);
    float clampValue(float v) const;
    RectTransform* dragArea() const;
    void dragTo(Vector2 pixel);
    bool horizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    float minValue_ = 0, maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Vector2 handleOffset_;
};

}  // namespace eng
