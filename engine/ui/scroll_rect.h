#pragma once
// A scroll view: drags move the content rectangle inside the viewport
// (the viewport rectangle, or this object's). Movement is Unrestricted,
// Elastic (pulled past an edge it springs back over `elasticity` seconds,
// rubber-banded while dragged) or Clamped. With inertia the content keeps
// gliding after a drag, slowing by decelerationRate per second. Time is real
// time, so scrolling works while the game is paused.
//
// Normalised positions run from 0 (left/bottom edge of the content at the
// viewport's) to 1 (right/top edge); setting one clamps it to [0, 1]. A content
// no larger than the viewport reads 0 or 1. onValueChanged(normalizedPosition)
// is raised when the content moves.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace eng {

class RectTransform;

class ScrollRect : public Component, public UiPointerHandler {
    VS_COMPONENT(ScrollRect)

  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    Vector2 velocity;
    UiEvent<Vector2> onValueChanged;

    Vector2 normalizedPosition();
    void setNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition();
    void setHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition();
    void setVerticalNormalizedPosition(float v);

    bool dragging() const { return dragging_; }
    void stopMovement() { velocity = {}; }

    bool handles(UiEventType type) const override;
    void onPointerEvent(UiEventType type, PointerEventData& data) override;
    void onLateFrame() override;
    void onDisable() override;
    void onCloned(const CloneMap& map) override;
    void inspect(Inspector& in) override;

    // Applies elasticity, inertia and clamping for a frame of dt seconds (onLateFrame uses real time).
    void step(float dt);

  private:
    struct Box {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
    };
    RectTransform* viewRect() const;
    void updateBounds();
    Vector2 calculateOffset(Vector2 delta) const;
    void setContentAnchoredPosition(Vector2 p);
    void setNormalized(float value, int axis);
    float normalized(int axis);
    void notifyIfMoved();

    Box viewBounds_, contentBounds_;
    bool dragging_ = false;
    Vector2 pointerStart_, contentStart_;
    Vector2 prevPosition_;
    Box prevView_, prevContent_;
    bool hasPrev_ = false;
};

}  // namespace eng
