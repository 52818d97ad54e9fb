#pragma once
// What the renderer draws for the interface, built once a frame after the scene
// (UiDrawList::build). Renderer's side, per frame:
//
//   1. For every texture id used by a command: kGlyphAtlasTexture is the glyph
//      atlas (UiTextures::glyphAtlas(): one 8-bit channel, upload when its
//      generation changes or it is dirty, then clearDirty()); any other id is a
//      UiTexture (RGBA8, straight alpha, row 0 at the top; same upload rule).
//      Upload rows in memory order: uv (0, 0) is the first row's first texel.
//      Linear filtering, clamp to edge.
//   2. Canvases come in drawing order (world canvases next to each other come
//      as one entry). Screen canvases (overlay and camera): an
//      orthographic projection over (0, 0)-(screenSize) in pixels, origin
//      bottom-left, no depth test or write, no culling. World canvases: the main
//      camera's view and projection, depth test on, depth write off.
//   3. Each command: bind its texture; blend SRC_ALPHA, ONE_MINUS_SRC_ALPHA
//      (straight alpha); scissor to scissorRect (pixels, origin bottom-left)
//      when `scissor` is set; draw indexCount indices from firstIndex as
//      triangles. Fragment colour:
//        glyph atlas:  vec4(vertex.rgb, vertex.a * texel.r)
//        other:        vertex * texel
//      then, with effectFactor f, rgb = mix(rgb, vec3(dot(rgb, (0.299, 0.587,
//      0.114))), f). A non-empty material names a custom shader for the command
//      (fall back to the plain interface shader when unknown).
// UiDrawSubmitter (ui_draw_submit.h) does the texture bookkeeping of step 1.
//
// Within a canvas, graphics that overlap nothing of another texture or state
// drawn before them are moved to earlier passes, so neighbouring pictures and
// labels share commands while everything that overlaps keeps its order.
// Graphics entirely off the screen or outside their mask are left out.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace eng {

class SceneObject;

struct UiVertex {
    float x = 0, y = 0, z = 0;  // pixels (screen canvases) or world units
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct UiDrawCommand {
    int texture = -1;
    std::string material;
    bool scissor = false;
    Rect scissorRect;
    float effectFactor = 0.0f;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct UiDrawCanvas {
    RenderMode mode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Ref<SceneObject> camera;  // the canvas's camera object (camera mode), may be unset
    float planeDistance = 100.0f;
    uint32_t firstCommand = 0;
    uint32_t commandCount = 0;
};

class UiDrawList {
  public:
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;
    std::vector<UiDrawCanvas> canvases;
    Vector2 screenSize;

    void clear();
    // Lays out and collects every canvas of the running engine and fills the list.
    void build();
    // The distinct texture ids the commands use.
    std::vector<int> textures() const;
    size_t triangleCount() const { return indices.size() / 3; }
};

}  // namespace eng
