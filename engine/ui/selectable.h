#pragma once
// Base of the widgets a pointer operates (Button, Toggle, Slider): the
// interactable switch and the colour tint of a target graphic by state
// (normal, highlighted while hovered, pressed while held over it, disabled),
// faded over colors.fadeDuration seconds of real time.
//
// isInteractable() is false when the widget's own switch is off, when a canvas
// group above has interactable off, or when the widget is not active and enabled.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_event.h"

namespace eng {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

class Selectable : public Component, public UiPointerHandler {
  public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable() const { return interactable_; }
    void setInteractable(bool b);
    bool isInteractable() const;

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // The graphic tinted by state; the graphic on the same object when not set.
    Ref<Graphic> targetGraphic;

    State currentState() const;
    bool isPressed() const { return pressed_ && hovered_; }

    bool handles(UiEventType type) const override;
    void onPointerEvent(UiEventType type, PointerEventData& data) override;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onCloned(const CloneMap& map) override;
    void inspect(Inspector& in) override;

  protected:
    // Applies the tint for the current state (instantly, or fading).
    void refreshTint(bool instant);

  private:
    bool interactable_ = true;
    bool pressed_ = false;
    bool hovered_ = false;
    // Tint fade.
    Color tintFrom_ = Color::white(), tintTo_ = Color::white();
    float tintTime_ = 0, tintDuration_ = 0;
    State shownState_ = State::Normal;
    bool tintShown_ = false;
};

}  // namespace eng
