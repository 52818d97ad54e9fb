/*
 * Turns pointer input into events on scene objects. onInput() feeds source events and then queued
 * ones to handle(), which takes a record per pointer id through press, move and release. Those
 * steps raycast over the list that collect() builds from the registered canvases after layout, and
 * deliver to the hit object or its nearest ancestor with a handler. Handlers may destroy objects,
 * replace the pointer or send more input, so the steps between deliveries recheck with current()
 * or hold objects by Ref.
 */
#include "engine/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/gfx/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/input_pointer_source.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprites.h"
#include "engine/ui/ui_kind.h"
#include "engine/ui/ui_navigator.h"
#include "engine/ui/ui_transition.h"

namespace eng {
namespace {

// The id the driver's taps use, out of the way of fingers and the mouse.
constexpr int kTapPointerId = -1000;

// The handler pointer leads into the same object as component, so it may be used only while that
// Ref is still set.
struct Handler {
    Ref<Component> component;
    UiPointerHandler* handler;
};

// Takes a snapshot of the active, enabled handlers before any is called, so a handler can add or
// remove components without disturbing the delivery loop. A null object gives an empty list.
std::vector<Handler> handlersOf(SceneObject* o, UiEventType type) {
    std::vector<Handler> out;
    if (!o) return out;
    for (auto& c : o->components()) {
        auto* h = dynamic_cast<UiPointerHandler*>(c.get());
        if (h && c->isActiveAndEnabled() && h->handles(type)) out.push_back({Ref<Component>(c.get()), h});
    }
    return out;
}

using Kind = UiKind;
Kind kindOf(Component* c) {
    return uiKindOf(c);
}

// Rectangles that do not overlap give a size of zero, not a negative one: x from 0 to 10 against x
// from 20 to 30 gives x 20 and width 0.
Rect intersectRects(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Works from the top down, because children are measured against the rect their parent has just
// been given. An inactive object ends its branch. An object without a RectTransform passes null
// on, so its children are laid out with no parent rect.
void layoutTree(SceneObject* o, RectTransform* parent, const Rect* parentRect) {
    if (!o->activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    ContentSizeFitter* fitter = nullptr;
    GridLayoutGroup* grid = nullptr;
    // Gathered before use, so the rect is refreshed first, then the fitter and then the grid run,
    // whatever order the components have on the object.
    for (auto& c : o->components()) {
        switch (kindOf(c.get())) {
            case Kind::RectTransform:
                rt = static_cast<RectTransform*>(c.get());
                break;
            case Kind::Fitter:
                fitter = static_cast<ContentSizeFitter*>(c.get());
                break;
            case Kind::Grid:
                grid = static_cast<GridLayoutGroup*>(c.get());
                break;
            default:
                break;
        }
    }
    Rect own;
    if (rt) own = rt->refreshWithParent(parent, parentRect);
    if (fitter && fitter->enabled()) {
        fitter->setLayout();
        // The fitter can change the size, so the rect handed to the children is read again.
        own = rt->rect();
    }
    if (grid && grid->enabled()) grid->setLayout();
    for (size_t i = 0; i < o->children().size(); ++i)
        layoutTree(o->children()[i].get(), rt, rt ? &own : nullptr);
}

// What an object inherits from its ancestors during walk(). It is passed by value, so a change
// made on one object reaches its descendants but not its siblings.
struct WalkState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocks = true;
    bool clipped = false;
    Rect clip;
};

// Appends the object's graphics to out[entry] and then those of its children, so later graphics
// lie on top. The entry is passed as an index because a nested canvas pushes onto out, which can
// move its storage and leave a reference dangling.
void walk(SceneObject* o, Canvas* root, WalkState st, size_t entry, std::vector<UiCanvasEntry>& out,
          const Rect* parentRect) {
    if (!o->activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    size_t firstGraphic = out[entry].graphics.size();
    bool ownCanvas = false;
    for (auto& comp : o->components()) {
        Component* c = comp.get();
        Kind kind = kindOf(c);
        if (kind == Kind::RectTransform) {
            rt = static_cast<RectTransform*>(c);
            continue;
        }
        if (kind == Kind::Other || !c->enabled()) continue;
        if (kind == Kind::Canvas) {
            auto* cv = static_cast<Canvas*>(c);
            // A nested canvas that overrides sorting opens an entry of its own, and everything
            // below it is listed there. One that does not stays in the entry it was found in.
            ownCanvas = cv != root && cv->overrideSorting();
            if (ownCanvas) {
                out.push_back(UiCanvasEntry{cv, cv->sortingOrder(), {}});
                // Graphics of this object already listed move to the new canvas.
                auto& prev = out[entry].graphics;
                out.back().graphics.assign(prev.begin() + static_cast<std::ptrdiff_t>(firstGraphic),
                                           prev.end());
                prev.resize(firstGraphic);
                entry = out.size() - 1;
                firstGraphic = 0;
            }
        } else if (kind == Kind::CanvasGroup) {
            auto* g = static_cast<CanvasGroup*>(c);
            // A group that ignores its parents replaces the inherited values. Otherwise alphas
            // multiply, so 0.5 inside 0.5 gives 0.25, and a single false is enough to switch a
            // flag off.
            if (g->ignoreParentGroups) {
                st.alpha = g->alpha();
                st.interactable = g->interactable;
                st.blocks = g->blocksRaycasts;
            } else {
                st.alpha *= g->alpha();
                st.interactable = st.interactable && g->interactable;
                st.blocks = st.blocks && g->blocksRaycasts;
            }
        } else if (kind == Kind::Transition) {
            auto* tr = static_cast<UiTransition*>(c);
            st.alpha *= tr->effectFactor();
            // At factor 0 the object also stops catching the pointer, so graphics beneath it can
            // be hit. A group whose alpha is 0 does not do this by itself; its blocksRaycasts
            // decides.
            if (tr->effectFactor() <= 0) st.blocks = false;
        } else if (kind == Kind::Mask) {
            if (auto* mrt = findUiComponent<RectTransform>(o, UiKind::RectTransform)) {
                Rect box = mrt->worldBounds();
                // Nested masks narrow the clip to their overlap. It is a world-space box, which
                // hits() compares directly with the pixel.
                st.clip = st.clipped ? intersectRects(st.clip, box) : box;
                st.clipped = true;
            }
        } else if (kind == Kind::Graphic) {
            out[entry].graphics.push_back(
                UiGraphicEntry{static_cast<Graphic*>(c), nullptr, {}, 1, true, true, false, {}});
        }
    }
    // Taken only now because the push above can move the entries. It must not be used after the
    // recursion below, which can push more.
    auto& list = out[entry].graphics;
    if (!rt && list.size() > firstGraphic) rt = RectTransform::of(o);  // a graphic always has one
    Rect own;
    if (rt) own = rt->rectIn(parentRect);
    // Groups and masks found after a graphic on the same object still apply to it.
    for (size_t i = firstGraphic; i < list.size(); ++i) {
        UiGraphicEntry& e = list[i];
        e.rectTransform = rt;
        e.rect = own;
        e.alpha = st.alpha;
        e.interactable = st.interactable;
        e.blocksRaycasts = st.blocks;
        e.clipped = st.clipped;
        e.clip = st.clip;
    }
    for (size_t i = 0; i < o->children().size(); ++i)
        walk(o->children()[i].get(), root, st, entry, out, rt ? &own : nullptr);
}

// Runs from cheap tests to costly ones: flags, clip, bounding box, then the exact test in local
// space, which rejects the empty corners of a rotated graphic's box. The box is widened by half a
// pixel so that points at its edge are left to the exact test. A graphic with no local point for
// the pixel is not hit.
bool hits(const UiGraphicEntry& e, Vector2 pixel) {
    Graphic* g = e.graphic;
    if (!e.blocksRaycasts || !g->raycastTarget || !g->isActiveAndEnabled()) return false;
    if (e.clipped && !e.clip.contains(pixel)) return false;
    // Most graphics are nowhere near the pixel: a box test first.
    const Matrix4& m = g->transform().localToWorldMatrix();
    Rect box = RectTransform::boundsUnder(m, e.rect);
    if (pixel.x < box.x - 0.5f || pixel.x > box.x + box.width + 0.5f || pixel.y < box.y - 0.5f ||
        pixel.y > box.y + box.height + 0.5f)
        return false;
    std::optional<Vector2> local = e.rectTransform->worldToLocalPoint(Vector3(pixel));
    return local && e.rect.contains(*local) && g->raycastHit(*local);
}

}  // namespace

// ---- event delivery
// ------------------------------------------------------------------------------------------

namespace {
// Counts handler calls: anything may have changed after one.
uint64_t g_handlerCalls = 0;
}  // namespace

// Returns whether the object had handlers when the call began, even if an earlier handler
// destroyed the later ones before their turn.
bool executeOn(SceneObject* object, UiEventType type, PointerEventData& data) {
    std::vector<Handler> hs = handlersOf(object, type);
    for (Handler& h : hs) {
        if (!h.component) continue;
        // Counted before the call, so the first raycast made inside the handler already rebuilds
        // the hit list.
        ++g_handlerCalls;
        h.handler->onPointerEvent(type, data);
    }
    return !hs.empty();
}

// Starts at the target itself and climbs, so a press on a label inside a button reaches the
// button. Disabled handlers do not count, and the search goes on past them.
SceneObject* findEventHandler(SceneObject* target, UiEventType type) {
    for (SceneObject* o = target; o; o = o->parent())
        if (!handlersOf(o, type).empty()) return o;
    return nullptr;
}

SceneObject* executeHierarchy(SceneObject* target, UiEventType type, PointerEventData& data) {
    SceneObject* o = findEventHandler(target, type);
    if (o) executeOn(o, type, data);
    return o;
}

// ---- the system
// ----------------------------------------------------------------------------------------------

UiEventSystem& UiEventSystem::get() {
    return Engine::get().system<UiEventSystem>();
}

UiEventSystem::UiEventSystem() : navigator_(std::make_unique<UiNavigator>(*this)) {
    UiSprites::registerAll();
    installInputPointerSource(*this);
}
UiEventSystem::~UiEventSystem() = default;

void UiEventSystem::registerCanvas(Canvas* c) {
    if (!c) return;
    for (auto& r : canvases_)
        if (r.get() == c) return;
    // The first registration fixes the canvas's place among equal sort orders,
    // so hiding and showing a canvas does not lift it over its neighbours.
    if (c->registration_ == 0) c->registration_ = nextRegistration_++;
    // Inserts before the first canvas with a higher number, which keeps the list in registration
    // order: with 1 and 3 present, 2 goes between them. collect() relies on this order for ties.
    auto at = std::find_if(canvases_.begin(), canvases_.end(), [c](const Ref<Canvas>& r) {
        return r && r->registrationIndex() > c->registrationIndex();
    });
    canvases_.insert(at, Ref<Canvas>(c));
}

void UiEventSystem::unregisterCanvas(Canvas* c) {
    // References to destroyed canvases are swept out along with the one asked for.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [c](const Ref<Canvas>& r) { return !r || r.get() == c; }),
                    canvases_.end());
}

// Climbs from the object through the enabled groups. The interactable test comes before the
// ignoreParentGroups test, so a group that ignores its parents can still refuse on its own
// account, while a refusal above it is not reached.
bool UiEventSystem::groupsAllowInteraction(const SceneObject* o) {
    for (const SceneObject* x = o; x; x = x->parent()) {
        for (auto& c : x->components()) {
            if (kindOf(c.get()) != Kind::CanvasGroup) continue;
            auto* g = static_cast<CanvasGroup*>(c.get());
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

namespace {
void showSelection(SceneObject* o, bool shown) {
    if (o)
        for (Selectable* s : o->getComponents<Selectable>()) s->setSelectionShown(shown);
}
}  // namespace

// The highlight shows only while the navigator is in use, so a pointer press moves the selection
// without marking it. Selecting the same object again skips the hiding and just refreshes its
// highlight. Null clears the selection.
void UiEventSystem::setSelected(SceneObject* o) {
    if (SceneObject* old = selected_.get(); old != o) showSelection(old, false);
    selected_ = o;
    showSelection(o, navigator_->inUse());
}

// In pixels. An override above 0 wins; otherwise the distance grows with the screen height, giving
// 10 at 720 or less and 20 at 1440.
float UiEventSystem::dragThreshold() const {
    if (dragThresholdOverride > 0) return dragThresholdOverride;
    return 10.0f * std::max(1.0f, Screen::height() / 720.0f);
}

// Equal stamps are taken to mean that the last layout still holds, so anything new that layout
// depends on has to show up in one of these four values.
UiEventSystem::LayoutStamp UiEventSystem::currentLayoutStamp() {
    return {Transform::changeStamp(), SceneObject::structureStamp(), RectTransform::changeStamp(),
            Screen::size()};
}

// Returns true when a pass was run. An empty laidOut_ forces one.
bool UiEventSystem::layoutIfChanged() {
    if (laidOut_ && *laidOut_ == currentLayoutStamp()) return false;
    updateLayout();
    return true;
}

void UiEventSystem::updateLayout() {
    // The cached hit list holds rects from the previous layout.
    hitCacheValid_ = false;
    // A copy, so a canvas registered or removed during the pass does not disturb the loop.
    auto list = canvases_;
    for (auto& r : list) {
        Canvas* c = r.get();
        if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        c->refreshScreenPlacement();
        SceneObject* o = c->gameObject();
        RectTransform* parent = findUiComponent<RectTransform>(o->parent(), UiKind::RectTransform);
        Rect pr = parent ? parent->rect() : Rect{};
        layoutTree(o, parent, parent ? &pr : nullptr);
    }
    // Taken after the pass: what the pass itself moved is part of its result.
    laidOut_ = currentLayoutStamp();
}

// Builds the list from back to front. Entries of nested canvases are sorted together with the
// roots, so among entries of equal rank a nested canvas with order 5 lies over another root with
// order 3, whichever tree it belongs to.
std::vector<UiCanvasEntry> UiEventSystem::collect() {
    std::vector<UiCanvasEntry> out;
    std::vector<std::pair<Canvas*, size_t>> roots;
    for (auto& r : canvases_) {
        Canvas* c = r.get();
        if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        out.push_back(UiCanvasEntry{c, c->sortingOrder(), {}});
        SceneObject* o = c->gameObject();
        RectTransform* parent = findUiComponent<RectTransform>(o->parent(), UiKind::RectTransform);
        Rect pr = parent ? parent->rect() : Rect{};
        walk(o, c, WalkState{}, out.size() - 1, out, parent ? &pr : nullptr);
    }
    // Camera canvases under overlays; then sort order; ties keep registration order.
    auto rank = [](const UiCanvasEntry& e) {
        return e.canvas->renderMode() == RenderMode::ScreenSpaceOverlay
                   ? 2
                   : (e.canvas->renderMode() == RenderMode::ScreenSpaceCamera ? 1 : 0);
    };
    std::stable_sort(out.begin(), out.end(), [&](const UiCanvasEntry& a, const UiCanvasEntry& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return a.sortingOrder < b.sortingOrder;
    });
    return out;
}

// The cache serves only while handle() is routing an event and no handler has run since it was
// built; outside routing each call collects again. The reference is to hitCache_ itself, so a
// later call can overwrite what it shows.
const std::vector<UiCanvasEntry>& UiEventSystem::hitList() {
    layoutForReading();
    if (!routing_ || !hitCacheValid_ || hitCacheStamp_ != g_handlerCalls) {
        hitCache_ = collect();
        hitCacheStamp_ = g_handlerCalls;
        hitCacheValid_ = true;
    }
    return hitCache_;
}

// Both loops run backwards over the back-to-front list, so the topmost hit comes first. An object
// appears once for each of its graphics that is hit. Canvases outside screen space are passed
// over.
std::vector<SceneObject*> UiEventSystem::hitAll(Vector2 pixel, bool firstOnly) {
    std::vector<SceneObject*> out;
    const std::vector<UiCanvasEntry>& entries = hitList();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!it->canvas->isScreenSpace()) continue;
        for (auto g = it->graphics.rbegin(); g != it->graphics.rend(); ++g) {
            if (!hits(*g, pixel)) continue;
            out.push_back(g->graphic->gameObject());
            if (firstOnly) return out;
        }
    }
    return out;
}

SceneObject* UiEventSystem::raycast(Vector2 pixel) {
    auto h = hitAll(pixel, true);
    return h.empty() ? nullptr : h.front();
}

std::vector<SceneObject*> UiEventSystem::raycastAll(Vector2 pixel) {
    return hitAll(pixel, false);
}

bool UiEventSystem::isOverUi(Vector2 pixel) {
    return raycast(pixel) != nullptr;
}

// Answers from the pointer's last press or move without a new raycast. An unknown id is over
// nothing.
bool UiEventSystem::isPointerOverUi(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second->overUi;
}

// A lifted finger still counts until the next onInput() drops its record, so the question can be
// asked after the lift. The mouse is not marked ended, so its answer turns false on release.
bool UiEventSystem::pressStartedOverUi(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && (it->second->down || it->second->ended) && it->second->pressOverUi;
}

// False once the id was dropped or given to a newer record, which a handler can cause through
// submit() or pressAt(). Comparing records instead of ids tells a new press from the old one, and
// the caller's shared pointer keeps the old data alive meanwhile.
bool UiEventSystem::current(const PointerPtr& p) const {
    auto it = pointers_.find(p->id);
    return it != pointers_.end() && it->second == p;
}

// Lays out first when there is an engine, so the centre reflects changes made since the last pass.
Vector2 UiEventSystem::screenCenterOf(RectTransform& rect) {
    if (Engine::current()) get().updateLayout();
    Rect r = rect.rect();
    return rect.transform().transformPoint(Vector3(r.center())).xy();
}

// Uses an event record of its own, so the mouse's press and hover state stay untouched. Returns
// false when neither the object under the pixel nor an ancestor takes scrolling.
bool UiEventSystem::scrollAt(Vector2 pixel, Vector2 delta) {
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return false;
    SceneObject* target = findEventHandler(raycast(pixel), UiEventType::Scroll);
    if (!target) return false;
    PointerEventData d;
    d.pointerId = kMousePointerId;
    d.position = pixel;
    d.scrollDelta = delta;
    executeOn(target, UiEventType::Scroll, d);
    return true;
}

// The result tells whether the interface was under the pixel before the tap, not whether anything
// was clicked.
bool UiEventSystem::pressAt(Vector2 pixel) {
    updateLayout();
    bool over = raycast(pixel) != nullptr;
    // A tap made from inside a tap's handler gets an id of its own.
    int id = kTapPointerId - tapDepth_;
    ++tapDepth_;
    // An earlier tap at this depth leaves its ended record until the next onInput(). The outermost
    // tap uses id -1000, one made inside its handler -1001.
    pointers_.erase(id);
    handle({id, pixel, UiPointerPhase::Began}, false);
    handle({id, pixel, UiPointerPhase::Ended}, false);
    --tapDepth_;
    return over;
}

void UiEventSystem::onInput() {
    if (layoutEveryFrame_) layoutIfChanged();
    // Records that ended since the last call were kept for pressStartedOverUi() and go now.
    for (auto it = pointers_.begin(); it != pointers_.end();)
        it = it->second->ended ? pointers_.erase(it) : std::next(it);
    frame_.clear();
    if (source_) {
        source_(frame_);
        // A finger the source no longer reports was lost (focus change, device reset): cancel it.
        std::set<int> seen;
        for (const UiPointerEvent& e : frame_) seen.insert(e.id);
        // Listed before anything is cancelled, because handle() and the handlers it runs can
        // change pointers_. Pointers that came from submit() or a tap are left out, as the source
        // does not account for them.
        std::vector<std::pair<int, Vector2>> lost;
        for (auto& [id, p] : pointers_)
            if (p->fromSource && !seen.count(id)) lost.emplace_back(id, p->data.position);
        for (auto& [id, pos] : lost) handle({id, pos, UiPointerPhase::Canceled}, true);
        for (const UiPointerEvent& e : frame_) handle(e, true);
    }
    // Taken out before the loop, so events added to queued_ by a handler wait for the next call.
    auto queued = std::move(queued_);
    queued_.clear();
    for (const UiPointerEvent& e : queued) handle(e, false);
    navigator_->update();
}

void UiEventSystem::onInterface() {
    if (layoutEveryFrame_) updateLayout();
}

// Delivers at once: the handlers have run by the time this returns.
void UiEventSystem::submit(const UiPointerEvent& e) {
    updateLayout();
    handle(e, false);
}

// Creates, advances or ends the record of one pointer. An event whose position is not finite is
// ignored whatever its phase.
void UiEventSystem::handle(const UiPointerEvent& e, bool fromSource) {
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) return;
    layoutForReading();
    // A counter, not a flag, because a handler can send more input from inside. The destructor
    // takes the count back on every return path.
    struct Routing {
        UiEventSystem& s;
        explicit Routing(UiEventSystem& x) : s(x) { ++s.routing_; }
        ~Routing() { --s.routing_; }
    } routing(*this);
    auto it = pointers_.find(e.id);
    PointerPtr p = it == pointers_.end() ? nullptr : it->second;
    if (p && p->ended) {
        // Lifted earlier this frame: a repeated end changes nothing; anything else starts afresh.
        if (e.phase == UiPointerPhase::Ended || e.phase == UiPointerPhase::Canceled) return;
        if (e.phase != UiPointerPhase::Began) {
            pointers_.erase(e.id);
            p = nullptr;
        }
    }
    switch (e.phase) {
        case UiPointerPhase::Began: {
            // A second press with no lift between cancels the first one, so its object still gets
            // PointerUp, and EndDrag if it was dragging, but no click.
            if (p && p->down) {
                release(p, true);
                if (!current(p)) p = nullptr;
            }
            auto fresh = std::make_shared<Pointer>();
            fresh->id = e.id;
            fresh->fromSource = fromSource;
            // Carried over so that press() can send the exits for the old object as well as the
            // enters for the new one.
            if (p) fresh->hovered = p->hovered;
            fresh->data.pointerId = e.id;
            fresh->data.position = e.position;
            pointers_[e.id] = fresh;
            press(fresh);
            break;
        }
        case UiPointerPhase::Moved:
        case UiPointerPhase::Stationary: {
            // A pointer first seen without a press only hovers, since its down flag is not set.
            if (!p) {
                p = std::make_shared<Pointer>();
                p->id = e.id;
                p->fromSource = fromSource;
                p->data.pointerId = e.id;
                p->data.position = e.position;
                pointers_[e.id] = p;
            }
            move(p, e.position);
            break;
        }
        case UiPointerPhase::Ended:
        case UiPointerPhase::Canceled: {
            if (!p) return;
            // The last position is applied as a move first, so a drag reaches it and release()
            // tests for the click there.
            move(p, e.position);
            if (!current(p)) return;
            if (p->down) release(p, e.phase == UiPointerPhase::Canceled);
            if (!current(p) || e.id == kMousePointerId) return;  // the mouse stays, hovering
            // A lifted finger hovers over nothing, so the exits go out before the record is marked
            // as ended.
            setHover(p, nullptr);
            if (current(p)) p->ended = true;
            break;
        }
    }
}

// Sends exits from the old object upward and enters from the new one upward, both stopping below
// their nearest common ancestor. Going from C in B in A to D in A, C and B get an exit, D gets an
// enter and A hears nothing.
void UiEventSystem::setHover(const PointerPtr& p, SceneObject* target) {
    SceneObject* old = p->hovered.get();
    if (old == target) return;
    std::vector<SceneObject*> oldChain, newChain;
    for (SceneObject* o = old; o; o = o->parent()) oldChain.push_back(o);
    for (SceneObject* o = target; o; o = o->parent()) newChain.push_back(o);
    SceneObject* common = nullptr;
    for (SceneObject* o : newChain)
        if (std::find(oldChain.begin(), oldChain.end(), o) != oldChain.end()) {
            common = o;
            break;
        }
    // Set before any handler runs, so an event sent from inside one compares against the new
    // target.
    p->hovered = target;
    std::vector<Ref<SceneObject>> exits, enters;
    for (SceneObject* o : oldChain) {
        if (o == common) break;
        exits.emplace_back(o);
    }
    for (SceneObject* o : newChain) {
        if (o == common) break;
        enters.emplace_back(o);
    }
    for (auto& r : exits)
        if (SceneObject* o = r.get()) executeOn(o, UiEventType::PointerExit, p->data);
    for (auto& r : enters)
        if (SceneObject* o = r.get()) executeOn(o, UiEventType::PointerEnter, p->data);
}

// Hover, selection, PointerDown and the offer of a drag follow in this order. If a handler ends or
// replaces the pointer, the check after it stops the rest.
void UiEventSystem::press(const PointerPtr& p) {
    PointerEventData& d = p->data;
    Ref<SceneObject> target(raycast(d.position));
    p->down = true;
    p->overUi = p->pressOverUi = target.get() != nullptr;
    d.pressPosition = d.position;
    d.delta = {};
    d.eligibleForClick = true;
    d.dragging = false;
    d.clickCount = 1;
    d.pointerEnter = target;
    d.rawPointerPress = target;
    setHover(p, target.get());
    if (!current(p)) return;
    // The selection follows the press; the pointer takes over from the pad and the keys.
    navigator_->setInUse(false);
    // The nearest object upward with an interactable Selectable is selected; one that is not
    // interactable is passed over. If none is found, the press clears the selection.
    SceneObject* sel = nullptr;
    for (SceneObject* o = target.get(); o && !sel; o = o->parent())
        for (Selectable* s : o->getComponents<Selectable>())
            if (s->isInteractable()) {
                sel = o;
                break;
            }
    setSelected(sel);
    SceneObject* pressed = executeHierarchy(target.get(), UiEventType::PointerDown, d);
    if (!current(p)) return;
    // An object that takes clicks but not PointerDown still has to be recorded as pressed, or
    // release() would find nothing to match and send no click.
    if (!pressed) pressed = findEventHandler(target.get(), UiEventType::PointerClick);
    d.pointerPress = pressed;
    // Looked up separately from the press, so a button inside a scrolling list can take the press
    // while the list takes the drag.
    SceneObject* drag = findEventHandler(target.get(), UiEventType::Drag);
    d.pointerDrag = drag;
    if (drag) executeOn(drag, UiEventType::InitializePotentialDrag, d);
}

void UiEventSystem::move(const PointerPtr& p, Vector2 position) {
    PointerEventData& d = p->data;
    d.delta = position - d.position;
    d.position = position;
    SceneObject* hit = raycast(position);
    p->overUi = hit != nullptr;
    d.pointerEnter = hit;
    setHover(p, hit);
    if (!current(p) || !p->down || !d.pointerDrag) return;
    // Measured from the press position, not the last one, so slow drags start too: with a
    // threshold of 10, steps of 3 pixels in a line begin the drag on the fourth.
    if (!d.dragging && (position - d.pressPosition).magnitude() >= dragThreshold()) {
        if (SceneObject* drag = d.pointerDrag.get()) executeOn(drag, UiEventType::BeginDrag, d);
        if (!current(p)) return;
        d.dragging = true;
        // When another object takes the drag, the pressed one gets its PointerUp now and loses the
        // click. When the same object takes both, the click stays possible.
        if (SceneObject* pressed = d.pointerPress.get(); pressed && pressed != d.pointerDrag.get()) {
            executeOn(pressed, UiEventType::PointerUp, d);
            if (!current(p)) return;
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
    }
    // The step that crosses the threshold sends Drag right after BeginDrag. A pointer that has not
    // moved sends none.
    if (d.dragging && d.delta != Vector2{})
        if (SceneObject* dg = d.pointerDrag.get()) executeOn(dg, UiEventType::Drag, d);
}

void UiEventSystem::release(const PointerPtr& p, bool canceled) {
    PointerEventData& d = p->data;
    Ref<SceneObject> hit(raycast(d.position));
    // Copied because handlers receive the data by reference: what a PointerUp handler changes
    // there does not alter the click and EndDrag decisions below.
    Ref<SceneObject> pressed = d.pointerPress;
    Ref<SceneObject> drag = d.pointerDrag;
    bool dragging = d.dragging;
    bool eligible = d.eligibleForClick;
    // Cleared before the first handler, so a new press of this id from inside one does not release
    // the old press a second time.
    p->down = false;
    if (SceneObject* o = pressed.get()) executeOn(o, UiEventType::PointerUp, d);
    if (!current(p)) return;
    // The handler under the lift must be the one that was pressed. Sliding off a button before
    // lifting gives no click, while sliding from its label to its icon still does.
    SceneObject* clickHandler = findEventHandler(hit.get(), UiEventType::PointerClick);
    if (!canceled && eligible && pressed && pressed.get() == clickHandler)
        executeOn(clickHandler, UiEventType::PointerClick, d);
    if (!current(p)) return;
    if (dragging)
        if (SceneObject* o = drag.get()) executeOn(o, UiEventType::EndDrag, d);
    if (!current(p)) return;
    // Cleared last, so the handlers above still see the state of the press, such as dragging
    // during EndDrag.
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.rawPointerPress = nullptr;
}

}  // namespace eng
