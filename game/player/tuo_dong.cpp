/*
 * Scrolls lists vertically by pointer drag. On the press frame the pointer position goes into p0
 * and the list's position into p1; on later held frames the list is set to p1 plus the pointer's
 * travel since p0, clamped to a range. Both classes keep this anchor between calls, so a drag
 * needs the press frame to be seen before the held frames.
 */
#include "game/player/tuo_dong.h"

#include "engine/core/scene_object.h"
#include "engine/gfx/screen.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_selection.h"

namespace game {

namespace {

// The primary pointer: the mouse button, else the first finger.
struct Pointer {
    bool down = false;  // went down this frame
    bool held = false;
    eng::Vector3 position;
};

Pointer primaryPointer() {
    Pointer p;
    if (eng::Input::getMouseButton(0) || eng::Input::getMouseButtonDown(0)) {
        p.down = eng::Input::getMouseButtonDown(0);
        p.held = true;
        p.position = eng::Input::mousePosition();
        return p;
    }
    if (eng::Input::touchCount() > 0) {
        eng::Touch t = eng::Input::getTouch(0);
        p.down = t.phase == eng::TouchPhase::Began;
        p.held = t.phase != eng::TouchPhase::Ended && t.phase != eng::TouchPhase::Canceled;
        p.position = {t.position.x, t.position.y, 0};
    }
    return p;
}

bool parentNamed(const eng::SceneObject* o, const char* name) {
    return o && o->parent() && o->parent()->name() == name;
}

}  // namespace

void tuoDong::pcUpdate() {
    // With something selected, dragging goes on only if it is a child of "left" or a grandchild of
    // "right"; with no selection the drag is allowed.
    if (const eng::SceneObject* sel = eng::UiSelection::current()) {
        const bool leftChild = parentNamed(sel, "left");
        const bool rightGrandchild = sel->parent() && parentNamed(sel->parent(), "right");
        if (!leftChild && !rightGrandchild) return;
    }
    const Pointer ptr = primaryPointer();
    if (ptr.down) {
        p0 = ptr.position;
        // Integer division: at a width of 1280 the limit is 426, so x = 425 picks the left list
        // and 426 the right. The choice stands until the next press.
        isRight = !(ptr.position.x < static_cast<float>(eng::Screen::width() / 3));
        eng::RectTransform* list = isRight ? transform.get() : leftTransform.get();
        p1 = list ? list->anchoredPosition3D() : eng::Vector3{};
    } else if (ptr.held) {
        // Measured from the press, not the last frame, so clamping loses no travel: pressed at y
        // 300 with the list at 100, a pointer at 350 gives 150.
        p2 = ptr.position - p0 + p1;
        if (isRight) {
            if (eng::RectTransform* list = transform.get()) {
                y0_ = eng::mathf::clamp(p2.y, minY, maxY);
                list->setAnchoredPosition3D({0, y0_, 0});
            }
        } else if (eng::RectTransform* list = leftTransform.get()) {
            y0_ = eng::mathf::clamp(p2.y, 0.0f, 700.0f);
            list->setAnchoredPosition3D({list->anchoredPosition3D().x, y0_, 0});
        }
    }
}

void tuoDong_weaponUI::pcUpdate() {
    const eng::SceneObject* sel = eng::UiSelection::current();
    if (!sel || !parentNamed(sel, "root")) return;
    const Pointer ptr = primaryPointer();
    if (!(ptr.position.x < kStripWidth)) return;
    eng::RectTransform* list = transform.get();
    if (!list) return;
    if (ptr.down) {
        p0 = ptr.position;
        p1 = list->anchoredPosition3D();
    } else if (ptr.held) {
        p2 = ptr.position - p0 + p1;
        y0_ = eng::mathf::clamp(p2.y, minY, maxY);
        list->setAnchoredPosition3D({list->anchoredPosition3D().x, y0_, 0});
    }
}

}  // namespace game
