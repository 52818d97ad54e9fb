#pragma once
// The renderer: after every frame it draws each enabled camera in depth order
// (sky, opaque geometry, blob shadows, transparent geometry, particles) and
// then the interface overlay. Low-poly flat shading with one directional light,
// up to four point lights, trilight ambient and fog from RenderSettings; static
// renderers are merged by material into a few large buffers, small moving
// meshes are merged per material every frame, and everything is culled
// against each camera's view.
//
// Attach it to an open Window before the first frame; without a window it
// draws nothing (headless runs never create one).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/system.h"
#include "engine/render/frame_stats.h"
#include "engine/render/rgba_image.h"
#include "engine/render/sprite_batcher.h"

namespace eng {

class Window;

class Renderer : public EngineSystem {
  public:
    static constexpr int kOrder = 1000;
    // Draws the interface: called last in every frame with the screen size in pixels.
    using OverlayDrawer = std::function<void(SpriteBatcher& sprites, int width, int height)>;

    Renderer();
    ~Renderer() override;

    int order() const override { return kOrder; }
    void onRender() override;

    // Builds the GL programs in the window's context; false (logged) when they
    // cannot be built. The window must outlive the renderer or a detach().
    bool attach(Window& window);
    void detach();
    bool attached() const;

    // Draws everything into the back buffer now (onRender calls it; the window swaps).
    void render();

    // The main overlay drawer (the interface); replaces the previous one.
    void setOverlayDrawer(OverlayDrawer drawer);
    void setOverlayDrawer(std::function<void(int width, int height)> drawer);
    // More drawers (debug views): lower order draws first; returns an id.
    int addOverlayDrawer(OverlayDrawer drawer, int order = 100);
    void removeOverlayDrawer(int id);
    SpriteBatcher& sprites();

    // Renders the current state and writes it as a PNG (the back buffer is not shown).
    bool screenshot(const std::string& path);
    // Renders the current state and reads it back.
    RgbaImage capture();

    const FrameStats& stats() const;

    // Moving meshes up to this many vertices are merged per material each frame.
    int dynamicBatchVertexLimit = 900;
    // Static geometry is merged per material within cells of this size (metres), so culling still works.
    float staticCellSize = 48.0f;
    bool enabled = true;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
