#pragma once
// Textures the interface draws from, kept on the CPU. The renderer uploads a
// texture the first time it sees its id and again whenever generation() changed
// or dirty() is set (then clearDirty()).
//
// Id 0 (kGlyphAtlasTexture) is the text module's glyph atlas: one 8-bit coverage
// channel, drawn as the vertex colour with alpha multiplied by the coverage.
// Every other id is an RGBA texture (8 bits a channel, straight alpha, row 0 at
// the top) registered here by a sprite atlas or by content code.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

namespace text {
class GlyphAtlas;
}

inline constexpr int kGlyphAtlasTexture = 0;

class UiTexture {
  public:
    UiTexture(std::string name, int width, int height);

    const std::string& name() const { return name_; }
    int id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA, width * height * 4 bytes, row 0 at the top. Pictures given to
    // paintLater are painted in first.
    const std::vector<uint8_t>& pixels() const {
        paintPending();
        return pixels_;
    }
    std::vector<uint8_t>& mutablePixels() {
        paintPending();
        markDirty();
        return pixels_;
    }
    void setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Paints into the pixels when they are first read, in the order given: a
    // picture nothing ever draws (a headless run draws no interface) is never
    // made. Main thread, like every other use of the texture.
    void paintLater(std::function<void(std::vector<uint8_t>& pixels)> paint);

    uint32_t generation() const { return generation_; }
    bool dirty() const { return dirty_; }
    void markDirty() { dirty_ = true; }
    void clearDirty() { dirty_ = false; }

  private:
    friend class UiTextures;
    void paintPending() const;
    std::string name_;
    int id_ = -1;
    int width_, height_;
    // Painting the pending pictures changes what the pixels are, not what the
    // texture holds: both may happen on a read.
    mutable std::vector<uint8_t> pixels_;
    mutable std::vector<std::function<void(std::vector<uint8_t>&)>> pending_;
    uint32_t generation_ = 1;
    bool dirty_ = true;
};

class UiTextures {
  public:
    // Registers a texture and returns its id (> 0).
    static int add(std::shared_ptr<UiTexture> texture);
    // The texture with that id, or null (also for the glyph atlas id).
    static UiTexture* get(int id);
    static std::vector<int> ids();
    // The glyph atlas every label draws from (over the shared font library).
    static text::GlyphAtlas& glyphAtlas();
};

}  // namespace eng
