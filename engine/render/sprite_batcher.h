#pragma once
// The 2D quad batcher the interface draws with, last in every frame. Pixels
// with the origin at the bottom-left of the screen; textures are uploaded from
// CPU pixel buffers under keys the caller chooses (row 0 at the top, v = 0 is
// that row): RGBA8 for sprite atlases, Alpha8 for coverage images such as the
// glyph atlas of engine/text (drawn as the vertex colour with its alpha
// multiplied by the coverage). Consecutive triangles with the same texture,
// scissor and effect go out in one draw call.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/math.h"

namespace eng {

struct Vertex2D {
    Vector2 position;  // pixels, origin bottom-left (world x, y in world view)
    Vector2 uv;        // v = 0 is the texture's top row
    Color color = Color::white();
    float z = 0;  // world view only
};

enum class PixelFormat { RGBA8, Alpha8 };

// Per-draw effects the interface's materials ask for.
struct Draw2DEffect {
    float grey = 0;  // 0 colour .. 1 fully grey (the greying effect factor)
    // A band of light moving across the sprite ("Shader/Flowlight").
    bool flowlight = false;
    uint64_t flowTexture = ~uint64_t{0};  // band shape from this texture's alpha; none: a soft diagonal band
    Color flowColor = Color::white();
    float flowOffset = 0;  // position of the band along the sprite (time x speed x scale)
    Vector2 tiling{1, 1};
    float bandWidth = 1;
    // The sprite's rectangle inside its texture, as fractions: x, y offset and width, height rate.
    Rect spriteRect{0, 0, 1, 1};
};

class SpriteBatcher {
  public:
    static constexpr uint64_t kNoTexture = ~uint64_t{0};

    SpriteBatcher();
    ~SpriteBatcher();
    SpriteBatcher(const SpriteBatcher&) = delete;
    SpriteBatcher& operator=(const SpriteBatcher&) = delete;

    // Creates or replaces a texture (`pixels` may be null: cleared).
    void setTexture(uint64_t key, int width, int height, PixelFormat format, const uint8_t* pixels,
                    bool smooth = true);
    // Replaces a rectangle of an existing texture; `stride` is the source's bytes per row.
    void updateTexture(uint64_t key, int x, int y, int w, int h, const uint8_t* pixels, int stride);
    bool hasTexture(uint64_t key) const;
    // Width and height of a texture, or (0, 0).
    Vector2 textureSize(uint64_t key) const;
    void releaseTexture(uint64_t key);

    // Size of the screen being drawn (valid inside an overlay drawer).
    int width() const;
    int height() const;
    // Draws nothing outside this rectangle (pixels, bottom-left origin) until cleared.
    void setScissor(const Rect& pixels);
    void clearScissor();
    void setEffect(const Draw2DEffect& effect);
    void clearEffect();
    // World-space interface (canvases above enemies): positions are world
    // points (x, y, z) seen through `viewProjection`, depth-tested against the
    // last camera drawn, without writing depth. setScreenView() goes back to pixels.
    void setWorldView(const Matrix4& viewProjection);
    void setScreenView();
    // Indexed triangles; an unknown texture key draws plain colour.
    void draw(uint64_t texture, const Vertex2D* vertices, size_t vertexCount, const uint32_t* indices,
              size_t indexCount);
    // A rectangle; `uv` is (u0, v0) at the top-left with its width and height in texture space.
    void quad(uint64_t texture, const Rect& dst, const Rect& uv, const Color& color);
    void rect(const Rect& dst, const Color& color) { quad(kNoTexture, dst, {0, 0, 1, 1}, color); }
    // Sends what is batched (the renderer calls it at the end of the overlay).
    void flush();

    int drawCalls() const;
    int triangles() const;

    // Used by the renderer.
    bool init(bool gles);
    void release();
    void begin(int width, int height);
    void end();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
