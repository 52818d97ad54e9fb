/*
 * Moves a content rectangle inside a view in response to drags, the wheel, glide and code.
 * updateBounds() expresses both rectangles in the view's local space, and calculateOffset() uses
 * those boxes to find how far the content must move to cover the view again. Pointer events place
 * the content at once, while step(), run each late frame, handles spring-back, glide and change
 * notices. Boxes are cached, so they must be refreshed after a move and before the next
 * calculation.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"

namespace eng {
namespace {
// Turns a pull past the edge into a smaller one that approaches the view size however far the
// pointer goes. With a view of 400, a pull of 100 shows as about 48. The sign of the pull is kept.
float rubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.0f : 1.0f);
}
float axisOf(Vector2 v, int a) {
    return a == 0 ? v.x : v.y;
}
void setAxis(Vector2& v, int a, float x) {
    (a == 0 ? v.x : v.y) = x;
}
bool sameBox(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1) {
    return (a0 - b0).sqrMagnitude() < 1e-6f && (a1 - b1).sqrMagnitude() < 1e-6f;
}
}  // namespace

// Falls back to this object's own rectangle, which RectTransform::of adds when there is none.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject() ? RectTransform::of(gameObject()) : nullptr;
}

// Without a view the boxes keep their old values; without content the content box becomes empty.
void ScrollRect::updateBounds() {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view) return;
    Rect vr = view->rect();
    viewBounds_ = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
    if (!c) {
        contentBounds_ = {};
        return;
    }
    // Content corners in the viewport's local space.
    Matrix4 toView = view->transform().worldToLocalMatrix() * c->transform().localToWorldMatrix();
    Rect cr = c->rect();
    Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 hi{-lo.x, -lo.y};
    // All four corners are needed, since under rotation any of them can be the extreme one.
    for (Vector2 p : {Vector2{cr.x, cr.y}, Vector2{cr.x, cr.y + cr.height}, Vector2{cr.x + cr.width, cr.y},
                      Vector2{cr.x + cr.width, cr.y + cr.height}}) {
        Vector3 q = toView.multiplyPoint(Vector3(p));
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    // A content smaller than the view counts as view-sized, placed by its pivot.
    Vector2 size = hi - lo, pos = (lo + hi) * 0.5f, pivot = c->pivot();
    // Growing the box to view size leaves short content with nothing to scroll. Content 100 tall
    // at 200..300 in a view of 0..300, with pivot 1, has an excess of 200: its centre moves from
    // 250 to 150 and the box becomes 0..300.
    Vector2 excess = viewBounds_.size() - size;
    for (int a = 0; a < 2; ++a) {
        if (axisOf(excess, a) > 0) {
            setAxis(pos, a, axisOf(pos, a) - axisOf(excess, a) * (axisOf(pivot, a) - 0.5f));
            setAxis(size, a, axisOf(viewBounds_.size(), a));
        }
    }
    contentBounds_ = {pos - size * 0.5f, pos + size * 0.5f};
}

// Returns the correction that closes a gap between the content and the view's edges after a move
// by delta, or zero when there is no gap. The content box is at least view-sized, so only one side
// of an axis can show a gap. A switched-off axis gets no correction.
Vector2 ScrollRect::calculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = contentBounds_.min, mx = contentBounds_.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        if (mn.x > viewBounds_.min.x)
            offset.x = viewBounds_.min.x - mn.x;
        else if (mx.x < viewBounds_.max.x)
            offset.x = viewBounds_.max.x - mx.x;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        if (mx.y < viewBounds_.max.y)
            offset.y = viewBounds_.max.y - mx.y;
        else if (mn.y > viewBounds_.min.y)
            offset.y = viewBounds_.min.y - mn.y;
    }
    return offset;
}

// Keeps the present coordinate on a switched-off axis, and refreshes the boxes after a real move
// so that later calculations start from the new place.
void ScrollRect::setContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        c->setAnchoredPosition(p);
        updateBounds();
    }
}

// Divides the part hidden below or left of the view by the whole hidden length. With content 1000,
// view 400 and content starting 150 before the view, this is 150 / 600 = 0.25. Content that fits
// has no hidden length, so it is answered first to avoid dividing by zero.
float ScrollRect::normalized(int a) {
    updateBounds();
    float cs = axisOf(contentBounds_.size(), a), vs = axisOf(viewBounds_.size(), a);
    if (cs <= vs || std::fabs(cs - vs) < 1e-4f)
        return axisOf(viewBounds_.min, a) > axisOf(contentBounds_.min, a) ? 1.0f : 0.0f;
    return (axisOf(viewBounds_.min, a) - axisOf(contentBounds_.min, a)) / (cs - vs);
}

// Inverts normalized(): 0.25 with 600 hidden puts the content's low edge 150 before the view's. It
// writes the position directly, so it also moves an axis that is switched off for dragging.
// Non-finite values are ignored.
void ScrollRect::setNormalized(float value, int a) {
    RectTransform* c = content.get();
    if (!c || !std::isfinite(value)) return;
    value = mathf::clamp01(value);
    updateBounds();
    float hidden = axisOf(contentBounds_.size(), a) - axisOf(viewBounds_.size(), a);
    float wantMin = axisOf(viewBounds_.min, a) - value * hidden;
    Vector2 ap = c->anchoredPosition();
    float next = axisOf(ap, a) + wantMin - axisOf(contentBounds_.min, a);
    if (std::fabs(next - axisOf(ap, a)) > 0.01f) {
        setAxis(ap, a, next);
        c->setAnchoredPosition(ap);
        // Otherwise a glide in progress would carry the content away from the position just set.
        setAxis(velocity, a, 0);
        updateBounds();
    }
}

Vector2 ScrollRect::normalizedPosition() {
    return {normalized(0), normalized(1)};
}
void ScrollRect::setNormalizedPosition(Vector2 p) {
    setNormalized(p.x, 0);
    setNormalized(p.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() {
    return normalized(0);
}
void ScrollRect::setHorizontalNormalizedPosition(float v) {
    setNormalized(v, 0);
}
float ScrollRect::verticalNormalizedPosition() {
    return normalized(1);
}
void ScrollRect::setVerticalNormalizedPosition(float v) {
    setNormalized(v, 1);
}

bool ScrollRect::handles(UiEventType type) const {
    return type == UiEventType::InitializePotentialDrag || type == UiEventType::BeginDrag ||
           type == UiEventType::Drag || type == UiEventType::EndDrag || type == UiEventType::Scroll;
}

void ScrollRect::onPointerEvent(UiEventType type, PointerEventData& data) {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view || !c) return;
    switch (type) {
        case UiEventType::InitializePotentialDrag:
            // Pressing down stops a glide even if no drag follows.
            velocity = {};
            break;
        case UiEventType::BeginDrag: {
            updateBounds();
            auto local = view->worldToLocalPoint(Vector3(data.position));
            if (!local) return;
            pointerStart_ = *local;
            contentStart_ = c->anchoredPosition();
            dragging_ = true;
            break;
        }
        case UiEventType::Drag: {
            if (!dragging_) return;
            auto local = view->worldToLocalPoint(Vector3(data.position));
            if (!local) return;
            updateBounds();
            // Measured from the start of the drag, not from the last event, so the rubber-band
            // reduction does not accumulate.
            Vector2 position = contentStart_ + (*local - pointerStart_);
            Vector2 offset = calculateOffset(position - c->anchoredPosition());
            position += offset;
            if (movementType == MovementType::Elastic) {
                // The offset has already brought the content back to the edge; subtracting the
                // reduced pull, which has the offset's sign, lets it stand out a little again.
                if (offset.x != 0) position.x -= rubberDelta(offset.x, viewBounds_.size().x);
                if (offset.y != 0) position.y -= rubberDelta(offset.y, viewBounds_.size().y);
            }
            setContentAnchoredPosition(position);
            break;
        }
        case UiEventType::EndDrag:
            dragging_ = false;
            break;
        case UiEventType::Scroll: {
            updateBounds();
            Vector2 d = data.scrollDelta;
            // Content must move up to reveal what lies below, hence the opposite sign.
            d.y = -d.y;
            // With one axis enabled, the stronger wheel component drives it, so a sideways wheel
            // still scrolls a vertical list.
            if (vertical && !horizontal) {
                if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
                d.x = 0;
            }
            if (horizontal && !vertical) {
                if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
                d.y = 0;
            }
            Vector2 position = c->anchoredPosition() + d * scrollSensitivity;
            // Elastic content may be scrolled past the edge here; step() then springs it back.
            if (movementType == MovementType::Clamped)
                position += calculateOffset(position - c->anchoredPosition());
            setContentAnchoredPosition(position);
            break;
        }
        default:
            break;
    }
}

// Advances free movement, or measures the drag speed, then reports changes. A dt of zero moves
// nothing but still reports.
void ScrollRect::step(float dt) {
    RectTransform* c = content.get();
    if (!c || !viewRect()) return;
    updateBounds();
    Vector2 offset = calculateOffset({});
    if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // Past an edge the spring replaces the glide on that axis, and its speed stays in
            // velocity for the next frame. The floor on the smoothing time covers an elasticity of
            // zero.
            if (movementType == MovementType::Elastic && axisOf(offset, a) != 0) {
                float speed = axisOf(velocity, a);
                float cur = axisOf(position, a);
                float smooth = std::max(elasticity, 1e-3f);
                float next = mathf::smoothDamp(cur, cur + axisOf(offset, a), speed, smooth, dt);
                if (std::fabs(speed) < 1) speed = 0;
                setAxis(position, a, next);
                setAxis(velocity, a, speed);
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 1000 falls to 135 after one second. Speeds below 1 are cut to zero so
                // the glide ends.
                float v = axisOf(velocity, a) * std::pow(mathf::clamp01(decelerationRate), dt);
                if (std::fabs(v) < 1) v = 0;
                setAxis(velocity, a, v);
                setAxis(position, a, axisOf(position, a) + v * dt);
            } else {
                setAxis(velocity, a, 0);
            }
        }
        if (movementType == MovementType::Clamped) {
            // The offset is computed again because the glide may have passed an edge since the
            // first calculation.
            offset = calculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        setContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vector2 now = c->anchoredPosition();
        // prevPosition_ still holds the last frame's position, so this must run before
        // notifyIfMoved() overwrites it. Blending evens out jerky drags; at 60 frames a second
        // each frame contributes about a sixth.
        Vector2 v = (now - prevPosition_) / dt;
        velocity = Vector2::lerp(velocity, v, dt * 10);
    }
    notifyIfMoved();
}

// Compares positions and both boxes with the last call, so a resized view or content also raises
// the event. The first call only records.
void ScrollRect::notifyIfMoved() {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 now = c->anchoredPosition();
    bool moved = !hasPrev_ || !sameBox(viewBounds_.min, viewBounds_.max, prevView_.min, prevView_.max) ||
                 !sameBox(contentBounds_.min, contentBounds_.max, prevContent_.min, prevContent_.max) ||
                 (now - prevPosition_).sqrMagnitude() > 1e-6f;
    bool first = !hasPrev_;
    // Stored before the event is raised, so a move made by a listener is noticed on the next step.
    prevPosition_ = now;
    prevView_ = viewBounds_;
    prevContent_ = contentBounds_;
    hasPrev_ = true;
    if (moved && !first) onValueChanged.invoke(normalizedPosition());
}

void ScrollRect::onLateFrame() {
    step(Time::unscaledDeltaTime());
}

void ScrollRect::onDisable() {
    // A drag cut off here stays ended after re-enabling until a new BeginDrag, and the cleared
    // history keeps the first step silent.
    dragging_ = false;
    velocity = {};
    hasPrev_ = false;
}

void ScrollRect::onCloned(const CloneMap& map) {
    map.remap(content);
    map.remap(viewport);
}

void ScrollRect::inspect(Inspector& in) {
    in.property(
        "verticalNormalizedPosition", [this] { return verticalNormalizedPosition(); },
        [this](float v) { setVerticalNormalizedPosition(v); });
    in.property(
        "horizontalNormalizedPosition", [this] { return horizontalNormalizedPosition(); },
        [this](float v) { setHorizontalNormalizedPosition(v); });
    in("horizontal", horizontal);
    in("vertical", vertical);
    in("velocity", velocity);
}

}  // namespace eng
