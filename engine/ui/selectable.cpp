/*
 * Derives one visual state from the interactable switch, pointer flags and selection, and fades
 * the target graphic's tint towards that state's colour. Pointer events and setters change the
 * flags and call refreshTint(), which picks the colour and starts a fade; onFrame() advances it.
 * onFrame() also compares states, since some changes arrive without an event. Selection
 * additionally shows a frame, built when first needed.
 */
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"

namespace eng {

const Ref<Selectable>& Navigation::on(MoveDirection d) const {
    switch (d) {
        case MoveDirection::Left:
            return selectOnLeft;
        case MoveDirection::Right:
            return selectOnRight;
        case MoveDirection::Up:
            return selectOnUp;
        case MoveDirection::Down:
            // Down leaves the switch for the final return, so every path yields a reference.
            break;
    }
    return selectOnDown;
}

void Selectable::setInteractable(bool b) {
    if (interactable_ == b) return;
    interactable_ = b;
    // A press held while switching off must not show again after switching back on.
    if (!b) pressed_ = false;
    refreshTint(false);
}

bool Selectable::isInteractable() const {
    return interactable_ && isActiveAndEnabled() && UiEventSystem::groupsAllowInteraction(gameObject());
}

// The order of the tests is the priority: disabled hides everything, and a press outranks
// selection, which outranks hovering. Holding the pointer down but sliding off drops the pressed
// look; sliding back restores it.
Selectable::State Selectable::currentState() const {
    if (!isInteractable()) return State::Disabled;
    if (pressed_ && hovered_) return State::Pressed;
    if (selectionShown_) return State::Selected;
    if (hovered_) return State::Highlighted;
    return State::Normal;
}

bool Selectable::handles(UiEventType type) const {
    return type == UiEventType::PointerDown || type == UiEventType::PointerUp ||
           type == UiEventType::PointerEnter || type == UiEventType::PointerExit;
}

void Selectable::onPointerEvent(UiEventType type, PointerEventData&) {
    switch (type) {
        case UiEventType::PointerDown:
            if (isInteractable()) pressed_ = true;
            break;
        case UiEventType::PointerUp:
            pressed_ = false;
            break;
        case UiEventType::PointerEnter:
            // Hovering is tracked even while not interactable, so the right state appears once
            // interaction returns.
            hovered_ = true;
            break;
        case UiEventType::PointerExit:
            hovered_ = false;
            break;
        default:
            return;
    }
    refreshTint(false);
}

void Selectable::setSelectionShown(bool shown) {
    if (selectionShown_ == shown) return;
    selectionShown_ = shown;
    showFrame(shown);
    refreshTint(false);
}

void Selectable::showFrame(bool shown) {
    // Hiding never creates a frame, so widgets that are never selected carry no extra child.
    if (!selectionGraphic && shown && gameObject()) {
        // A frame a little larger than the widget, over it, never in the pointer's way.
        Image* frame = SceneObject::create("Selection", gameObject())->addComponent<Image>();
        RectTransform* rt = RectTransform::of(frame->gameObject());
        rt->stretchToParent();
        // With stretched anchors the size delta is added to the parent's size: a 200 by 60 widget
        // gets a 218 by 78 frame, 9 units out on each side.
        rt->setSizeDelta({kFrameMargin * 2, kFrameMargin * 2});
        frame->setSprite("UI/Sprites/selection_frame");
        frame->type = Image::Type::Sliced;
        frame->raycastTarget = false;
        selectionGraphic = frame;
    }
    if (Graphic* g = selectionGraphic.get()) g->setEnabled(shown);
}

void Selectable::onCreate() {
    if (!targetGraphic && gameObject()) targetGraphic = gameObject()->getComponent<Graphic>();
}

void Selectable::onEnable() {
    refreshTint(true);
}

void Selectable::onDisable() {
    pressed_ = false;
    hovered_ = false;
    setSelectionShown(false);
    // Comes after setSelectionShown(), which can itself set a tint. Clearing tintShown_ last makes
    // the next refresh apply its colour even if the state is the same.
    if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint)
        g->setTint(Color::white());
    tintShown_ = false;
}

void Selectable::refreshTint(bool instant) {
    // Looked up again here because the graphic may have been added after onCreate().
    if (!targetGraphic && gameObject()) targetGraphic = gameObject()->getComponent<Graphic>();
    Graphic* g = targetGraphic.get();
    if (!g || transition != Transition::ColorTint) return;
    State s = currentState();
    // Repeated calls in the same state leave a running fade alone instead of restarting it.
    if (tintShown_ && s == shownState_ && !instant) return;
    Color c;
    switch (s) {
        case State::Normal:
            c = colors.normalColor;
            break;
        case State::Highlighted:
            c = colors.highlightedColor;
            break;
        case State::Selected:
            c = colors.selectedColor;
            break;
        case State::Pressed:
            c = colors.pressedColor;
            break;
        case State::Disabled:
            c = colors.disabledColor;
            break;
    }
    c = c * colors.colorMultiplier;
    shownState_ = s;
    tintShown_ = true;
    // Starting from the graphic's present tint avoids a jump when the state changes in the middle
    // of a fade.
    tintFrom_ = g->tint();
    tintTo_ = c;
    tintTime_ = 0;
    tintDuration_ = instant ? 0.0f : colors.fadeDuration;
    // A zero duration must be applied here, since onFrame() treats such a fade as finished.
    if (tintDuration_ <= 0) g->setTint(c);
}

void Selectable::onFrame() {
    // The state can change without an event (a canvas group turning off).
    if (currentState() != shownState_) refreshTint(false);
    Graphic* g = targetGraphic.get();
    if (!g || tintTime_ >= tintDuration_) return;
    tintTime_ += Time::unscaledDeltaTime();
    // With a duration of 0.1 seconds, 0.025 seconds elapsed gives a quarter of the way to the new
    // colour.
    g->setTint(Color::lerp(tintFrom_, tintTo_, tintDuration_ > 0 ? tintTime_ / tintDuration_ : 1.0f));
}

// References left on the original's objects would make the copy tint or frame the wrong widget.
void Selectable::onCloned(const CloneMap& map) {
    map.remap(targetGraphic);
    map.remap(selectionGraphic);
    map.remap(navigation.selectOnLeft);
    map.remap(navigation.selectOnRight);
    map.remap(navigation.selectOnUp);
    map.remap(navigation.selectOnDown);
}

void Selectable::inspect(Inspector& in) {
    // Edits go through setInteractable(), so the press flag and tint follow the switch.
    in.property(
        "interactable", [this] { return interactable_; }, [this](bool b) { setInteractable(b); });
    in.readOnly("state", static_cast<int>(currentState()));
}

}  // namespace eng
