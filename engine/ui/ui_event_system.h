#pragma once
// Pointer and touch routing for the interface, and the per-frame layout pass.
//
// Every frame (in the input stage, after the input system) the event system
// brings the layout up to date, reads the pointer samples of the frame from its source
// (the input module's touches, or samples queued with queue()), and routes them:
//   - a press goes to the topmost raycast target under it: overlay canvases
//     above camera canvases, then higher sort order, then (equal orders) the
//     canvas enabled later; inside a canvas later siblings lie on top. Canvas
//     groups with blocksRaycasts false let the pointer through; inactive
//     objects and disabled graphics are never hit;
//   - the press is delivered as PointerDown to the first object from the target
//     up that handles it; releasing over the object that handles PointerClick
//     there (the same one) gives PointerClick once; PointerUp always goes to the
//     pressed object;
//   - moving past the drag threshold starts a drag on the first object that
//     handles Drag (BeginDrag, Drag..., EndDrag); a drag taken by another object
//     than the pressed one cancels the click (PointerUp is sent at once);
//   - the selection (UiSelection) becomes the interactable selectable the press
//     landed on, or nothing; the pad and the keys move it too (UiNavigator,
//     run after the pointers), and a press ends their use.
// Pointers are not consumed: the game's own touch reading still sees every
// touch; isPointerOverUi tells it which ones are over the interface.
//
// World-space canvases are drawn but never hit.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/ui/pointer_event.h"

namespace eng {

class Canvas;
class CanvasGroup;
class Graphic;
class RectTransform;
class SceneObject;
class UiNavigator;

// One drawable/hittable graphic with the state inherited from its ancestors.
struct UiGraphicEntry {
    Graphic* graphic = nullptr;
    RectTransform* rectTransform = nullptr;
    Rect rect;           // the graphic's rectangle, local space
    float alpha = 1.0f;  // product of canvas groups and transitions above
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;  // world units (pixels on screen canvases) when clipped
};

// The graphics of one canvas (a root, or a nested canvas with its own sort
// order) in drawing order.
struct UiCanvasEntry {
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    std::vector<UiGraphicEntry> graphics;
};

class UiEventSystem : public EngineSystem {
  public:
    // Runs after the input system, which uses a lower order.
    static constexpr int kOrder = 100;
    // The running engine's event system (created on first use).
    static UiEventSystem& get();

    UiEventSystem();
    ~UiEventSystem() override;

    int order() const override { return kOrder; }
    void onInput() override;
    void onInterface() override;

    // Where the frame's pointer samples come from: called once per frame; it
    // appends the current samples (one per finger, with its phase). With the
    // input module built, the input system's touches are the source from the start.
    using PointerSource = std::function<void(std::vector<UiPointerEvent>&)>;
    void setPointerSource(PointerSource source) { source_ = std::move(source); }
    // Samples handled in the next frame's input stage, after the source's.
    void queue(const UiPointerEvent& e) { queued_.push_back(e); }
    // Handles one sample now.
    void submit(const UiPointerEvent& e);

    // A tap at a pixel (press and release at once), as the driver's press
    // command does. True when an interface element was under the pixel.
    bool pressAt(Vector2 pixel);
    // Sends a wheel step to the first scroll handler under the pixel; true when one took it.
    bool scrollAt(Vector2 pixel, Vector2 delta);
    // The pixel at the centre of a rectangle (after a layout pass).
    static Vector2 screenCenterOf(RectTransform& rect);

    // True while that pointer (a finger id, or kMousePointerId) is over a raycast
    // target; a finger that lifted this frame answers for where it lifted.
    bool isPointerOverUi(int pointerId) const;
    // True while that pointer is down (or lifted this frame) and its press began
    // over a raycast target: the game's touch reading can skip such fingers.
    bool pressStartedOverUi(int pointerId) const;
    // True when any interface element is under the pixel.
    bool isOverUi(Vector2 pixel);

    // The topmost raycast target under a pixel (the object of its graphic), or null.
    SceneObject* raycast(Vector2 pixel);
    // Every raycast target under a pixel, topmost first.
    std::vector<SceneObject*> raycastAll(Vector2 pixel);

    // The selected element (see UiSelection).
    SceneObject* selected() const { return selected_.get(); }
    void setSelected(SceneObject* o);
    // Selection by the direction pad, the stick and the keys.
    UiNavigator& navigator() { return *navigator_; }

    // Distance in pixels a pointer must travel before a drag begins.
    float dragThreshold() const;
    // Set to 0 to scale 10 pixels with the screen height (10 at 720).
    float dragThresholdOverride = 0.0f;

    // Lays out every canvas now. The frame does this once, in the interface
    // stage; the input stage and drawing only lay out again when something
    // the layout depends on changed since (see layoutIfChanged).
    void updateLayout();
    // For runs where nobody looks at the interface (the headless autopilot):
    // off, the frame does not lay out; whatever reads the layout (routing a
    // pointer sample, a hit test, a tap, a rectangle's screen centre, drawing)
    // lays out first if something changed. On by default.
    void setLayoutEveryFrame(bool on) { layoutEveryFrame_ = on; }
    bool layoutEveryFrame() const { return layoutEveryFrame_; }
    // Lays out when a transform, the hierarchy, a rectangle or the screen
    // size changed since the last layout; true when it laid out.
    bool layoutIfChanged();
    // The canvases with their graphics, in drawing order (lowest first), freshly collected.
    std::vector<UiCanvasEntry> collect();

    // Canvas bookkeeping (Canvas calls these).
    void registerCanvas(Canvas* c);
    void unregisterCanvas(Canvas* c);
    const std::vector<Ref<Canvas>>& canvases() const { return canvases_; }

    // True unless a canvas group above (or on) the object has interactable off.
    static bool groupsAllowInteraction(const SceneObject* o);

  private:
    friend class UiNavigator;
    // A reader is about to look at the layout: brought up to date unless the
    // frame lays it out anyway or a routing in progress holds it still.
    void layoutForReading() {
        if (!layoutEveryFrame_ && !routing_) layoutIfChanged();
    }
    struct Pointer {
        int id = 0;
        bool down = false;
        bool fromSource = false;
        bool ended = false;  // released this frame; dropped when the next frame starts
        bool overUi = false;
        bool pressOverUi = false;
        PointerEventData data;
        Ref<SceneObject> hovered;
    };
    using PointerPtr = std::shared_ptr<Pointer>;
    void handle(const UiPointerEvent& e, bool fromSource);
    // False once a handler replaced or removed the pointer.
    bool current(const PointerPtr& p) const;
    void move(const PointerPtr& p, Vector2 position);
    void press(const PointerPtr& p);
    void release(const PointerPtr& p, bool canceled);
    void setHover(const PointerPtr& p, SceneObject* target);
    std::vector<SceneObject*> hitAll(Vector2 pixel, bool firstOnly);
    // While samples are routed, the collected canvases are kept until a handler runs.
    const std::vector<UiCanvasEntry>& hitList();

    PointerSource source_;
    std::vector<UiPointerEvent> queued_;
    std::vector<UiPointerEvent> frame_;
    std::map<int, PointerPtr> pointers_;
    int tapDepth_ = 0;
    int routing_ = 0;
    std::vector<UiCanvasEntry> hitCache_;
    uint64_t hitCacheStamp_ = 0;
    bool hitCacheValid_ = false;
    std::vector<Ref<Canvas>> canvases_;
    uint64_t nextRegistration_ = 1;
    // What the last layout saw.
    struct LayoutStamp {
        uint64_t transforms = 0, structure = 0, rects = 0;
        Vector2 screen;
        bool operator==(const LayoutStamp&) const = default;
    };
    static LayoutStamp currentLayoutStamp();
    std::optional<LayoutStamp> laidOut_;
    bool layoutEveryFrame_ = true;
    Ref<SceneObject> selected_;
    std::unique_ptr<UiNavigator> navigator_;
};

// Sends an event to the first object from `target` up that handles it; returns
// that object, or null.
SceneObject* executeHierarchy(SceneObject* target, UiEventType type, PointerEventData& data);
// The first object from `target` up with an active handler for the type.
SceneObject* findEventHandler(SceneObject* target, UiEventType type);
// Sends an event to the handlers of one object; true when one took it.
bool executeOn(SceneObject* object, UiEventType type, PointerEventData& data);

}  // namespace eng
