#include "engine/ui/ui_navigator.h"

#include <algorithm>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_panel.h"

namespace eng {

namespace {

// How often, while in use, the selection is checked against what is on the
// screen without any input (a panel fading in, a button appearing late).
constexpr float kRecheckSeconds = 0.1f;

bool isUnder(const SceneObject* o, const SceneObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The selectable a graphic belongs to: on its object or the nearest above.
Selectable* owningSelectable(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* s = o->getComponent<Selectable>()) return s;
    return nullptr;
}

UiPanel* owningPanel(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* p = o->getComponent<UiPanel>()) return p;
    return nullptr;
}

}  // namespace

std::vector<UiNavigator::Candidate> UiNavigator::candidates(UiPanel** panelOut) {
    std::vector<Candidate> all;
    // Boxes and hit tests read the layout; one collection of the canvases serves every hit test below.
    system_.layoutForReading();
    system_.hitCacheValid_ = false;
    ++system_.routing_;
    std::set<const Selectable*> seen;
    for (const UiCanvasEntry& entry : system_.hitList()) {
        if (!entry.canvas->isScreenSpace()) continue;
        for (const UiGraphicEntry& g : entry.graphics) {
            Selectable* s = owningSelectable(g.graphic->gameObject());
            if (!s || !seen.insert(s).second) continue;
            if (s->navigation.mode == Navigation::Mode::None || !s->isInteractable()) continue;
            const RectTransform* rt = RectTransform::of(s->gameObject());
            Rect box = rt->worldBounds();
            if (box.width <= 0 || box.height <= 0) continue;
            // Only what a press at its centre would reach: nothing covered, faded or clipped away.
            if (!isUnder(system_.raycast(box.center()), s->gameObject())) continue;
            all.push_back({s, box});
        }
    }
    --system_.routing_;
    UiPanel* panel = all.empty() ? nullptr : owningPanel(all.back().selectable->gameObject());
    if (panelOut) *panelOut = panel;
    if (!panel) return all;
    std::vector<Candidate> onPanel;
    for (const Candidate& c : all)
        if (isUnder(c.selectable->gameObject(), panel->gameObject())) onPanel.push_back(c);
    return onPanel;
}

int UiNavigator::indexOfSelection(const std::vector<Candidate>& list) const {
    SceneObject* sel = system_.selected();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].selectable->gameObject() == sel) return static_cast<int>(i);
    return -1;
}

bool UiNavigator::ensureSelection(std::vector<Candidate>& list, UiPanel* panel) {
    Selectable* preferred = nullptr;
    if (panel)
        for (const Ref<Selectable>& r : panel->firstSelected) {
            Selectable* s = r.get();
            if (s && std::any_of(list.begin(), list.end(),
                                 [s](const Candidate& c) { return c.selectable == s; })) {
                preferred = s;
                break;
            }
        }
    if (indexOfSelection(list) >= 0) {
        // A screen whose first choice shows up late (its buttons appear after
        // the rest) moves to it, unless the player has moved since.
        if (!chosenByDefault_ || !preferred || preferred->gameObject() == system_.selected()) return false;
    } else if (!preferred && !list.empty()) {
        preferred = list.front().selectable;
    }
    system_.setSelected(preferred ? preferred->gameObject() : nullptr);
    chosenByDefault_ = preferred != nullptr;
    return true;
}

void UiNavigator::dropDeadSelection() {
    SceneObject* sel = system_.selected();
    if (!sel) return;
    bool live = false;
    if (sel->activeInHierarchy())
        for (Selectable* s : sel->getComponents<Selectable>()) live = live || s->isInteractable();
    if (!live) system_.setSelected(nullptr);
}

void UiNavigator::setInUse(bool b) {
    if (inUse_ == b) return;
    inUse_ = b;
    system_.setSelected(system_.selected());  // shows or hides its selected state
}

void UiNavigator::move(MoveDirection d) {
    setInUse(true);
    UiPanel* panel = nullptr;
    std::vector<Candidate> list = candidates(&panel);
    if (ensureSelection(list, panel)) return;
    const int at = indexOfSelection(list);
    Selectable* current = list[static_cast<size_t>(at)].selectable;
    chosenByDefault_ = false;
    if (current->onMove(d)) return;
    if (Selectable* named = current->navigation.on(d).get())
        for (const Candidate& c : list)
            if (c.selectable == named) {
                system_.setSelected(named->gameObject());
                return;
            }
    std::vector<Rect> boxes;
    boxes.reserve(list.size());
    for (const Candidate& c : list) boxes.push_back(c.box);
    const int next = nearestInDirection(list[static_cast<size_t>(at)].box, d, boxes, at);
    if (next >= 0) system_.setSelected(list[static_cast<size_t>(next)].selectable->gameObject());
}

void UiNavigator::submit() {
    setInUse(true);
    UiPanel* panel = nullptr;
    std::vector<Candidate> list = candidates(&panel);
    if (ensureSelection(list, panel)) return;  // the first push shows what is selected
    submitTaken_ = true;
    chosenByDefault_ = false;
    list[static_cast<size_t>(indexOfSelection(list))].selectable->onSubmit();
}

void UiNavigator::cancel() {
    setInUse(true);
    UiPanel* panel = nullptr;
    std::vector<Candidate> list = candidates(&panel);
    ensureSelection(list, panel);
    Button* back = panel ? panel->cancelButton.get() : nullptr;
    if (!back || !back->isInteractable()) return;
    cancelTaken_ = true;
    back->press();
}

void UiNavigator::update() {
    submitTaken_ = cancelTaken_ = false;
    // Read only where the input module runs (asking for it would start it mid-frame).
    Engine* engine = Engine::current();
    const InputSystem* in = engine ? engine->findSystem<InputSystem>() : nullptr;
    const int pads = in ? in->gamepadCount() : 0;
    const bool plugged = pads > pads_;
    pads_ = pads;

    // The left stick, the direction pad and the arrow keys all push.
    Vector2 push;
    bool doSubmit = false, doCancel = false;
    if (in) {
        push = {in->joystickAxis(0) + in->joystickAxis(6), in->joystickAxis(1) + in->joystickAxis(7)};
        push.x += (in->key("right") ? 1.0f : 0.0f) - (in->key("left") ? 1.0f : 0.0f);
        push.y += (in->key("up") ? 1.0f : 0.0f) - (in->key("down") ? 1.0f : 0.0f);
        push = {mathf::clamp(push.x, -1.0f, 1.0f), mathf::clamp(push.y, -1.0f, 1.0f)};
        // No key or button went down this frame (most frames): neither of these did.
        if (in->anyKeyDown()) {
            doSubmit = in->buttonDown("Submit");
            doCancel = in->buttonDown("Cancel");
        }
    }
    const float dt = Time::unscaledDeltaTime();
    const std::optional<MoveDirection> step = repeat.update(push, dt);

    dropDeadSelection();
    if (step)
        move(*step);
    else if (doSubmit)
        submit();
    if (doCancel) cancel();
    if (step || doSubmit || doCancel) {
        checkedStructure_ = SceneObject::structureStamp();
        sinceCheck_ = 0;
        return;
    }
    if (plugged) setInUse(true);
    if (!inUse_) return;
    // Nothing pushed: keep the selection on the open screen as screens come and go.
    sinceCheck_ += std::max(dt, 0.0f);
    if (SceneObject::structureStamp() == checkedStructure_ && sinceCheck_ < kRecheckSeconds) return;
    checkedStructure_ = SceneObject::structureStamp();
    sinceCheck_ = 0;
    UiPanel* panel = nullptr;
    std::vector<Candidate> list = candidates(&panel);
    ensureSelection(list, panel);
}

}  // namespace eng
