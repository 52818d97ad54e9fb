#pragma once
// Hands a UiDrawList to a renderer: keeps the renderer's copies of the
// interface textures current (the glyph atlas by its dirty rectangle, other
// textures whole when they change) and passes every command with just the
// vertices it uses. The renderer implements UiDrawTarget over its 2D batcher;
// no GL here.
//
// A target over the windowed renderer's SpriteBatcher is a few lines:
//   setTexture    -> batcher.setTexture(key(id), w, h, alpha8 ? Alpha8 : RGBA8, pixels)
//   updateTexture -> batcher.updateTexture(key(id), x, y, w, h, pixels, stride)
//   draw          -> scissor (cmd.scissor ? setScissor(cmd.scissorRect) : clearScissor()),
//                    effect (grey = cmd.effectFactor; cmd.material "Shader/Flowlight" -> flowlight),
//                    then batcher.draw(key(cmd.texture), converted vertices, indices)
// (key(id) is any 64-bit key the renderer keeps for interface textures.)
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/ui/ui_draw_list.h"

namespace eng {

class UiDrawTarget {
  public:
    virtual ~UiDrawTarget() = default;
    // Creates or replaces a whole texture: RGBA8, or one coverage byte a texel when alpha8.
    virtual void setTexture(int id, int width, int height, bool alpha8, const uint8_t* pixels) = 0;
    // Replaces a rectangle of a texture set before; `stride` is the source's bytes per row.
    virtual void updateTexture(int id, int x, int y, int width, int height, const uint8_t* pixels,
                               int stride) = 0;
    virtual void beginCanvas(const UiDrawCanvas&) {}
    // Indices are into `vertices` (vertexCount of them).
    virtual void draw(const UiDrawCommand& command, const UiVertex* vertices, size_t vertexCount,
                      const uint32_t* indices, size_t indexCount) = 0;
    virtual void endCanvas(const UiDrawCanvas&) {}
};

class UiDrawSubmitter {
  public:
    void submit(const UiDrawList& list, UiDrawTarget& target);
    // Forget what was uploaded (a new GL context): everything is sent again.
    void reset() { uploaded_.clear(); }

  private:
    struct Uploaded {
        uint32_t generation = 0;
        int width = 0, height = 0;
    };
    void syncTexture(int id, UiDrawTarget& target);
    std::map<int, Uploaded> uploaded_;
    std::vector<uint32_t> scratch_;
};

}  // namespace eng
