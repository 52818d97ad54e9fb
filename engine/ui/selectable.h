#pragma once
// Base of the widgets a pointer operates (Button, Toggle, Slider): the
// interactable switch and the colour tint of a target graphic by state
// (normal, highlighted while hovered, pressed while held over it, disabled),
// faded over colors.fadeDuration seconds of real time.
//
// isInteractable() is false when the widget's own switch is off, when a canvas
// group above has interactable off, or when the widget is not active and enabled.
//
// The direction pad, the left stick and the arrow keys move the selection
// between selectables (see UiNavigator); the one selected while they are in use
// shows its selected state: the selected tint and a frame around it.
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
    Color selectedColor{1.0f, 1.0f, 1.0f, 1.0f};
    float fadeDuration = 0.1f;
};

// The four directions the selection moves in.
enum class MoveDirection { Left, Right, Up, Down };

class Selectable;

// How the selection reaches a selectable: by screen geometry (Automatic) or
// never (None: controls played in battle, backdrops). A neighbour named for a
// direction wins over the geometry while it can be selected.
struct Navigation {
    enum class Mode { None, Automatic };
    Mode mode = Mode::Automatic;
    Ref<Selectable> selectOnLeft, selectOnRight, selectOnUp, selectOnDown;
    const Ref<Selectable>& on(MoveDirection d) const;
};

class Selectable : public Component, public UiPointerHandler {
  public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Selected, Pressed, Disabled };

    bool interactable() const { return interactable_; }
    void setInteractable(bool b);
    bool isInteractable() const;

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // The graphic tinted by state; the graphic on the same object when not set.
    Ref<Graphic> targetGraphic;
    Navigation navigation;
    // The frame shown while selected; made on first use (a child "Selection",
    // slightly larger than the widget) when not set.
    Ref<Graphic> selectionGraphic;

    // The pad's A / the Enter key on the selected widget: a button clicks, a
    // toggle flips. Nothing by default.
    virtual void onSubmit() {}
    // A direction while selected: true when the widget used it (a slider steps
    // its value) instead of moving the selection.
    virtual bool onMove(MoveDirection) { return false; }
    // Whether the widget shows its selected state: set by the event system
    // while it is the selection and the pad or the keys are in use.
    void setSelectionShown(bool shown);
    bool selectionShown() const { return selectionShown_; }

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
    // Canvas units the selection frame stands out of the widget on each side.
    static constexpr float kFrameMargin = 9.0f;
    void showFrame(bool shown);
    bool interactable_ = true;
    bool selectionShown_ = false;
    bool pressed_ = false;
    bool hovered_ = false;
    // Tint fade.
    Color tintFrom_ = Color::white(), tintTo_ = Color::white();
    float tintTime_ = 0, tintDuration_ = 0;
    State shownState_ = State::Normal;
    bool tintShown_ = false;
};

}  // namespace eng
