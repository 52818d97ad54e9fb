/*
 * Keeps a number within a range, shows it through the anchors of two rectangles, and turns
 * presses, drags and direction moves back into that number. Pointer input runs through dragTo(),
 * setNormalizedValue() and setValue(); all of these end in set(), the one place that writes
 * value_, moves the rectangles and notifies listeners. handleOffset_ is fixed by a press and read
 * by the drags that follow it.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace eng {

float Slider::clampValue(float v) const {
    // NaN or infinity falls back to the current value, so a bad input leaves the slider where it
    // is.
    if (!std::isfinite(v)) v = value_;
    // Ordering the two ends here lets a range run downwards, such as 10 to 0.
    v = mathf::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::setRange(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    minValue_ = min;
    maxValue_ = max;
    set(value_, true);
}

// Setting the value again rounds it at once, and listeners hear of it if rounding changed it.
void Slider::setWholeNumbers(bool b) {
    wholeNumbers_ = b;
    set(value_, true);
}

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

void Slider::set(float v, bool notify) {
    float nv = clampValue(v);
    bool changed = nv != value_;
    value_ = nv;
    // Runs even for an unchanged value, because after setRange() the same value lies at another
    // fraction: 5 is half of 0 to 10 but a quarter of 0 to 20.
    updateVisuals();
    // value_ is already stored, so a listener that reads value() gets the new number.
    if (changed && notify) onValueChanged.invoke(value_);
}

bool Slider::onMove(MoveDirection d) {
    const bool along = horizontal() ? (d == MoveDirection::Left || d == MoveDirection::Right)
                                    : (d == MoveDirection::Up || d == MoveDirection::Down);
    // Returning false leaves a move across the slider unused; a move along it returns true even at
    // the end of the range.
    if (!along || !isInteractable()) return false;
    float step = navigationStep > 0 ? navigationStep : (maxValue_ - minValue_) / 20.0f;
    // A range of 0 to 4 gives a step of 0.2, which rounding would turn into no movement at all,
    // hence the minimum of 1.
    if (wholeNumbers_) step = std::max(1.0f, std::round(step));
    // Right and up grow the bar; a reversed bar grows the other way.
    const bool grow = (d == MoveDirection::Right || d == MoveDirection::Up) != reversed();
    setValue(value_ + (grow ? step : -step));
    return true;
}

float Slider::normalizedValue() const {
    // An empty range has no fraction, and the division would be by zero.
    if (minValue_ == maxValue_) return 0.0f;
    return mathf::inverseLerp(minValue_, maxValue_, value_);
}

void Slider::setNormalizedValue(float n) {
    if (!std::isfinite(n)) return;
    setValue(minValue_ + (maxValue_ - minValue_) * mathf::clamp01(n));
}

void Slider::updateVisuals() {
    float n = normalizedValue();
    int axis = horizontal() ? 0 : 1;
    auto withAxis = [axis](Vector2 v, float x) {
        if (axis == 0)
            v.x = x;
        else
            v.y = x;
        return v;
    };
    if (RectTransform* f = fillRect.get()) {
        Vector2 mn = f->anchorMin(), mx = f->anchorMax();
        if (reversed()) {
            // At n = 0.3 a reversed fill spans 0.7 to 1 and the handle sits at 0.7; otherwise the
            // fill spans 0 to 0.3. The anchors across the axis stay as they were.
            mn = withAxis(mn, 1 - n);
            mx = withAxis(mx, 1);
        } else {
            mn = withAxis(mn, 0);
            mx = withAxis(mx, n);
        }
        f->setAnchors(mn, mx);
    }
    if (RectTransform* h = handleRect.get()) {
        float a = reversed() ? 1 - n : n;
        h->setAnchors(withAxis(h->anchorMin(), a), withAxis(h->anchorMax(), a));
    }
}

RectTransform* Slider::dragArea() const {
    if (RectTransform* h = handleRect.get())
        if (RectTransform* p = h->parentRect()) return p;
    if (RectTransform* f = fillRect.get())
        if (RectTransform* p = f->parentRect()) return p;
    return gameObject() ? RectTransform::of(gameObject()) : nullptr;
}

void Slider::dragTo(Vector2 pixel) {
    RectTransform* area = dragArea();
    if (!area) return;
    std::optional<Vector2> local = area->worldToLocalPoint(Vector3(pixel));
    if (!local) return;
    Vector2 p = *local - handleOffset_;
    Rect r = area->rect();
    // For an area starting at x = -50 and 200 wide, a local x of 0 gives 0.25, or 0.75 of the
    // range when reversed. An area without size gives 0 instead of dividing by zero.
    float n = horizontal() ? (r.width > 0 ? (p.x - r.x) / r.width : 0)
                           : (r.height > 0 ? (p.y - r.y) / r.height : 0);
    n = mathf::clamp01(n);
    setNormalizedValue(reversed() ? 1 - n : n);
}

bool Slider::handles(UiEventType type) const {
    return type == UiEventType::Drag || type == UiEventType::InitializePotentialDrag ||
           Selectable::handles(type);
}

void Slider::onPointerEvent(UiEventType type, PointerEventData& data) {
    Selectable::onPointerEvent(type, data);
    if (!isInteractable()) return;
    if (type == UiEventType::PointerDown) {
        // Cleared on each press, so an offset from an earlier grab cannot shift this one.
        handleOffset_ = {};
        if (RectTransform* h = handleRect.get()) {
            if (h->containsWorldPoint(Vector3(data.position))) {
                RectTransform* area = dragArea();
                auto onArea = area ? area->worldToLocalPoint(Vector3(data.position)) : std::nullopt;
                auto centre =
                    area ? area->worldToLocalPoint(h->transform().transformPoint(Vector3(h->rect().center())))
                         : std::nullopt;
                // Both points are measured in the drag area, the same space in which dragTo()
                // subtracts the offset.
                if (onArea && centre) handleOffset_ = *onArea - *centre;
            }
        }
        dragTo(data.position);
    } else if (type == UiEventType::Drag) {
        dragTo(data.position);
    }
}

void Slider::onEnable() {
    Selectable::onEnable();
    updateVisuals();
}

void Slider::onCloned(const CloneMap& map) {
    Selectable::onCloned(map);
    map.remap(fillRect);
    map.remap(handleRect);
}

void Slider::inspect(Inspector& in) {
    Selectable::inspect(in);
    in.property(
        "value", [this] { return value_; }, [this](float v) { setValue(v); });
    in.property(
        "normalizedValue", [this] { return normalizedValue(); }, [this](float v) { setNormalizedValue(v); });
    in.readOnly("minValue", minValue_);
    in.readOnly("maxValue", maxValue_);
}

}  // namespace eng
