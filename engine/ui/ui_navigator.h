#pragma once
// The interface driven without a pointer: the direction pad, the left stick
// and the arrow keys move the selection; Submit (the pad's A, Enter) uses the
// selected control; Cancel (the pad's B, Escape, a phone's back key) presses
// the open panel's cancel button (UiPanel).
//
// The selection moves among the controls of the topmost open screen or panel:
// the interactable selectables (navigation not None) whose centre a press
// would reach now, so nothing hidden, faded out, inactive or covered by a panel
// above is ever chosen; the panel is the nearest UiPanel above the topmost of
// them. A selectable's named neighbour for a direction wins over the geometry.
//
// "In use" begins with any such input (or a controller being plugged in) and
// ends with a pointer press. While in use, a screen with nothing selected on
// it gets its first control selected (the first push only shows it), and the
// selection shows its selected state; a press of the pointer takes over as
// before. Runs in the event system's input stage, after the pointers.
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_navigation.h"

namespace eng {

class UiEventSystem;
class UiPanel;
class SceneObject;

class UiNavigator {
  public:
    explicit UiNavigator(UiEventSystem& system) : system_(system) {}

    // Reads this frame's input and acts on it.
    void update();

    // The same steps as the input does, for code and tests.
    void move(MoveDirection d);
    void submit();
    void cancel();

    bool inUse() const { return inUse_; }
    void setInUse(bool b);
    // Submit or Cancel was used on the interface this frame: the game does not
    // also read that press as a battle action (A is also jump, B crouch).
    bool submitTaken() const { return submitTaken_; }
    bool cancelTaken() const { return cancelTaken_; }

    NavRepeat repeat;

    struct Candidate {
        Selectable* selectable = nullptr;
        Rect box;  // pixels
    };
    // The controls the selection may rest on now, in drawing order, and the panel they are on.
    std::vector<Candidate> candidates(UiPanel** panel = nullptr);

  private:
    // The selected control when it is one of `list`: its index, else -1.
    int indexOfSelection(const std::vector<Candidate>& list) const;
    // Selects the panel's first control when the selection is not on it; true when it did.
    bool ensureSelection(std::vector<Candidate>& list, UiPanel* panel);
    // Leaves a selection that can no longer take input.
    void dropDeadSelection();

    UiEventSystem& system_;
    bool inUse_ = false;
    bool chosenByDefault_ = false;  // the selection is the screen's default, not the player's move
    bool submitTaken_ = false, cancelTaken_ = false;
    int pads_ = 0;
    uint64_t checkedStructure_ = 0;
    float sinceCheck_ = 0;
};

}  // namespace eng
