#pragma once
// The CPU side of the glyph texture: glyphs are drawn with FreeType into one 8-bit
// coverage image (row 0 at the top) packed in shelves. The renderer uploads the
// dirty rectangle and draws quads from the per-glyph rectangles. No GL here.
//
// Glyphs are kept per (font, glyph, size bucket): the bucket is the pixel size
// rounded to a whole pixel (at most kMaxBucket), and the renderer scales the quad
// by pixelSize / bucket. When the image is full it doubles up to the maximum
// size; when that is full too it is cleared (logged) and refilled from then on.
// Either way generation() changes and every rectangle read before is stale.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace eng::text {

class FontLibrary;

struct AtlasRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool overlaps(const AtlasRect& o) const {
        return !empty() && !o.empty() && x < o.x + o.width && o.x < x + width && y < o.y + o.height &&
               o.y < y + height;
    }
};

struct AtlasGlyph {
    AtlasRect rect;                        // texels in the atlas; empty for a blank glyph such as a space
    int left = 0;                          // bitmap's left edge right of the pen position, texels at `bucket`
    int top = 0;                           // bitmap's top edge above the baseline, texels at `bucket`
    int bucket = 0;                        // the pixel size the bitmap was drawn at
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // rect in texture coordinates; v0 is the top edge
};

class GlyphAtlas {
  public:
    static constexpr int kMaxBucket = 256;

    // Sizes are rounded up to a power of two and kept within [64, 8192].
    explicit GlyphAtlas(FontLibrary& fonts, int initialSize = 512, int maxSize = 2048);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    static int sizeBucket(float pixelSize);

    // The glyph drawn at the bucket of `pixelSize`, drawn and packed on first use.
    // Empty when the font index is invalid or the font cannot be drawn at all; a
    // single glyph FreeType cannot draw comes back blank (both logged once per font).
    std::optional<AtlasGlyph> glyph(int font, uint32_t glyphId, float pixelSize);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    uint8_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Texels changed since clearDirty(); the whole image after growing or clearing.
    bool dirty() const { return !dirtyRect_.empty(); }
    AtlasRect dirtyRect() const { return dirtyRect_; }
    void clearDirty() { dirtyRect_ = {}; }

    // Changes whenever rectangles or texture coordinates read earlier become stale.
    uint32_t generation() const { return generation_; }
    size_t glyphCount() const;
    // Drops every glyph (not logged: the caller asked for it).
    void clear();

  private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    bool place(int w, int h, AtlasRect& out);
    bool grow();
    void markDirty(const AtlasRect& r);
    AtlasGlyph withUv(const AtlasGlyph& g) const;

    FontLibrary& fonts_;
    int width_, height_, maxSize_;
    std::vector<uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    int shelvesBottom_ = 0;
    AtlasRect dirtyRect_;
    uint32_t generation_ = 0;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::text
