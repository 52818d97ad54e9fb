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
    // RGBA, width * height * 4 bytes, row 0 at the top.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() {
        markDirty();
        return pixels_;
    }
    void setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    uint32_t generation() const { return generation_; }
    bool dirty() const { return dirty_; }
    void markDirty() { dirty_ = true; }
    void clearDirty() { dirty_ = false; }

  private:
    friend class UiTextures;
    std::string name_;
    int id_ = -1;
    int width_, height_;
    std::vector<uint8_t> pixels_;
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
