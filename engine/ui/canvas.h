#pragma once
// The root of a piece of interface. A root canvas in one of the screen-space
// modes covers the screen: its object is placed at the screen's centre (in
// pixels) and scaled by the scale factor, and its rectangle is the screen size
// divided by that factor, so its children are laid out in canvas units (a
// 1280 x 720 reference with a CanvasScaler) while world units are pixels.
//
// Render modes:
//   ScreenSpaceOverlay  drawn over everything, in sort order.
//   ScreenSpaceCamera   laid out and hit-tested like an overlay; drawn after the
//                       3D scene and below every overlay canvas (the camera and
//                       plane distance are kept for the renderer).
//   WorldSpace          the object's own transform places it in the world (the
//                       small canvases above enemies); drawn with the main
//                       camera, never hit-tested.
//
// A canvas below another canvas is nested: it is part of its root's layout and
// drawing, unless overrideSorting gives it its own sort order.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {

class CanvasScaler;

class RectTransform;
class SceneObject;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
    VS_COMPONENT(Canvas)

  public:
    RenderMode renderMode() const;
    void setRenderMode(RenderMode m) { renderMode_ = m; }
    bool isScreenSpace() const { return renderMode() != RenderMode::WorldSpace; }

    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void setOverrideSorting(bool b) { overrideSorting_ = b; }

    // The camera object of a camera-space canvas (kept for the renderer).
    Ref<SceneObject> worldCamera;
    float planeDistance = 100.0f;

    // Scale factor: from a CanvasScaler on the root canvas, else scaleFactorOverride (1).
    float scaleFactor() const;
    float scaleFactorOverride = 1.0f;

    bool isRootCanvas() const;
    // The outermost canvas above (or this one).
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;

    // Places and sizes a screen-space root canvas for the current screen size.
    void refreshScreenPlacement();

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void inspect(Inspector& in) override;
    void onCloned(const CloneMap& map) override;

    // Order of first registration, for stable sorting of equal sort orders.
    uint64_t registrationIndex() const { return registration_; }

    Canvas() = default;
    // A copy is a new canvas: it takes its own place when it first registers.
    Canvas(const Canvas& o)
        : Component(o),
          worldCamera(o.worldCamera),
          planeDistance(o.planeDistance),
          scaleFactorOverride(o.scaleFactorOverride),
          renderMode_(o.renderMode_),
          sortingOrder_(o.sortingOrder_),
          overrideSorting_(o.overrideSorting_) {}

  private:
    friend class UiEventSystem;
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    uint64_t registration_ = 0;
    // The root canvas and this one's scaler as the hierarchy stood at a
    // structure stamp (parents, components and their enabled flags all move it).
    mutable uint64_t keptStamp_ = ~uint64_t{0};
    mutable Ref<Canvas> keptRoot_;
    mutable Ref<CanvasScaler> keptScaler_;
    mutable bool keptHasScaler_ = false;
    CanvasScaler* scaler() const;
};

}  // namespace eng
