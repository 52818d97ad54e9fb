/*
 * Draws font glyphs with FreeType into one 8-bit coverage image and reports where each one sits. A
 * request is looked up by font, glyph and rounded size; a miss renders the glyph, finds room on a
 * shelf, copies the coverage and widens the dirty rectangle. When no room is left the image
 * doubles, and at its maximum size it is emptied and refilled. Stored entries hold texel
 * rectangles, while texture coordinates are worked out per lookup, since the image can grow in
 * between.
 */
#include "engine/text/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/text/font_library.h"

namespace eng::text {

namespace {

constexpr int kPad = 1;  // empty texels kept around every glyph so filtering never bleeds

// Doubles from lo up to hi, so lo has to be a power of two for the result to be one. With 64 and
// 8192, 300 gives 512 and 10000 gives 8192.
int powerOfTwoAtLeast(int v, int lo, int hi) {
    int p = lo;
    while (p < v && p < hi) p *= 2;
    return p;
}

// Font takes bits 48 to 63, bucket 32 to 47 and glyphId the low 32; the 16-bit casts keep the
// first two inside their fields.
uint64_t key(int font, uint32_t glyphId, int bucket) {
    return (static_cast<uint64_t>(static_cast<uint16_t>(font)) << 48) |
           (static_cast<uint64_t>(static_cast<uint16_t>(bucket)) << 32) | glyphId;
}

}  // namespace

struct GlyphAtlas::Impl {
    std::unordered_map<uint64_t, AtlasGlyph> glyphs;
    std::unordered_map<int, int> faceSize;  // pixel size each FreeType face is set to
    std::set<int> failedFonts;              // fonts that cannot be drawn at all (logged once)
    std::set<int> loggedGlyphFonts;         // fonts with a blank glyph already logged
};

GlyphAtlas::GlyphAtlas(FontLibrary& fonts, int initialSize, int maxSize)
    : fonts_(fonts), impl_(std::make_unique<Impl>()) {
    maxSize_ = powerOfTwoAtLeast(maxSize, 64, 8192);
    width_ = height_ = std::min(powerOfTwoAtLeast(initialSize, 64, 8192), maxSize_);
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
}

// Defined here because destroying the unique_ptr needs the complete Impl.
GlyphAtlas::~GlyphAtlas() = default;

int GlyphAtlas::sizeBucket(float pixelSize) {
    // NaN, infinity and sizes below one pixel share bucket 1. Otherwise 15.6 gives 16 and 300
    // gives 256.
    if (!std::isfinite(pixelSize) || pixelSize < 1.0f) return 1;
    return std::min(kMaxBucket, static_cast<int>(std::lround(pixelSize)));
}

size_t GlyphAtlas::glyphCount() const {
    return impl_->glyphs.size();
}

void GlyphAtlas::clear() {
    impl_->glyphs.clear();
    shelves_.clear();
    shelvesBottom_ = 0;
    // Zeroing matters for the padding: place() reserves it but glyph() does not write it, so old
    // coverage would show around new glyphs.
    std::fill(pixels_.begin(), pixels_.end(), 0);
    ++generation_;
    markDirty({0, 0, width_, height_});
}

void GlyphAtlas::markDirty(const AtlasRect& r) {
    if (r.empty()) return;
    // An empty rectangle must be replaced, not merged, or its 0,0 origin would stretch the union
    // to the corner.
    if (dirtyRect_.empty()) {
        dirtyRect_ = r;
        return;
    }
    int x0 = std::min(dirtyRect_.x, r.x), y0 = std::min(dirtyRect_.y, r.y);
    int x1 = std::max(dirtyRect_.x + dirtyRect_.width, r.x + r.width);
    int y1 = std::max(dirtyRect_.y + dirtyRect_.height, r.y + r.height);
    dirtyRect_ = {x0, y0, x1 - x0, y1 - y0};
}

// Must run on each lookup: grow() leaves rect alone but changes the divisor. A rect at x 1, width
// 10, in a 512 image gives u from 1/512 to 11/512.
AtlasGlyph GlyphAtlas::withUv(const AtlasGlyph& g) const {
    AtlasGlyph out = g;
    out.u0 = static_cast<float>(g.rect.x) / static_cast<float>(width_);
    out.v0 = static_cast<float>(g.rect.y) / static_cast<float>(height_);
    out.u1 = static_cast<float>(g.rect.x + g.rect.width) / static_cast<float>(width_);
    out.v1 = static_cast<float>(g.rect.y + g.rect.height) / static_cast<float>(height_);
    return out;
}

// Shelf packing: the shelf whose height fits best, else a new shelf below the last.
bool GlyphAtlas::place(int w, int h, AtlasRect& out) {
    const int sw = w + 2 * kPad, sh = h + 2 * kPad;
    Shelf* best = nullptr;
    for (Shelf& s : shelves_) {
        if (s.height < sh || s.x + sw > width_) continue;
        if (!best || s.height < best->height) best = &s;
    }
    // A much taller shelf wastes its height: open a new one while there is room.
    const bool roomBelow = shelvesBottom_ + sh <= height_ && sw <= width_;
    // With h 12, sh is 14 and the limit 14 + 7 + 2 = 23, so a shelf of height 24 is passed over
    // while there is room below.
    if (best && best->height > sh + sh / 2 + 2 && roomBelow) best = nullptr;
    if (!best) {
        if (!roomBelow) return false;
        shelves_.push_back({shelvesBottom_, sh, 0});
        shelvesBottom_ += sh;
        best = &shelves_.back();
    }
    // The rectangle leaves out the padding, but the shelf advances by the padded width, so
    // neighbours end up two texels apart.
    out = {best->x + kPad, best->y + kPad, w, h};
    best->x += sw;
    return true;
}

bool GlyphAtlas::grow() {
    if (width_ >= maxSize_ && height_ >= maxSize_) return false;
    const int nw = std::min(width_ * 2, maxSize_), nh = std::min(height_ * 2, maxSize_);
    std::vector<uint8_t> bigger(static_cast<size_t>(nw) * nh, 0);
    // Rows are copied one by one because the stride changes. Glyphs keep their texel positions, so
    // the stored rectangles and the shelves stay valid.
    for (int y = 0; y < height_; ++y) {
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_,
                    bigger.begin() + static_cast<std::ptrdiff_t>(y) * nw);
    }
    pixels_ = std::move(bigger);
    width_ = nw;
    height_ = nh;
    ++generation_;
    markDirty({0, 0, width_, height_});
    return true;
}

std::optional<AtlasGlyph> GlyphAtlas::glyph(int font, uint32_t glyphId, float pixelSize) {
    const int bucket = sizeBucket(pixelSize);
    const uint64_t k = key(font, glyphId, bucket);
    // Runs before the failed-font check, so glyphs drawn before a font failed are still served.
    if (auto it = impl_->glyphs.find(k); it != impl_->glyphs.end()) return withUv(it->second);
    if (font < 0 || font >= fonts_.fontCount()) return std::nullopt;
    if (impl_->failedFonts.count(font)) return std::nullopt;

    FT_Face face = fonts_.ftFace(font);
    // Without a face or a size nothing of this font can be drawn: give up on it.
    auto failFont = [&](const char* what) {
        // The insert both stops later drawing attempts for this font and, through its result,
        // limits the log to the first failure.
        if (impl_->failedFonts.insert(font).second)
            log::error("text: cannot draw glyphs of ", fonts_.fontName(font), ": ", what);
        return std::nullopt;
    };
    // One bad glyph says nothing about the others: it stays blank.
    AtlasGlyph g;
    g.bucket = bucket;
    auto blank = [&](const char* what) {
        if (impl_->loggedGlyphFonts.insert(font).second)
            log::warning("text: glyph ", glyphId, " of ", fonts_.fontName(font), " left blank: ", what);
        // Storing the blank result means a bad glyph is not tried again until the atlas is
        // cleared.
        return withUv(impl_->glyphs.emplace(k, g).first->second);
    };
    if (!face) return failFont("no FreeType face");
    // A new entry starts at 0, which is no valid bucket, so the first glyph of a face sets its
    // size.
    int& setSize = impl_->faceSize[font];
    if (setSize != bucket) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(bucket)) != 0)
            return failFont("size not available");
        setSize = bucket;
    }
    if (FT_Load_Glyph(face, glyphId, FT_LOAD_TARGET_LIGHT) != 0) return blank("cannot load it");
    FT_GlyphSlot slot = face->glyph;
    // Loading can already deliver a bitmap, for example from an embedded strike; outlines still
    // need rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return blank("cannot render it");
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w > 0 && h > 0) {
        // Checked before placing, so an impossible glyph does not make the atlas grow and then
        // lose its contents.
        if (w + 2 * kPad > maxSize_ || h + 2 * kPad > maxSize_) return blank("larger than the atlas");
        AtlasRect r;
        while (!place(w, h, r)) {
            if (!grow()) {
                log::warning("text: glyph atlas full at ", width_, "x", height_, "; clearing it");
                // Rectangles handed out earlier become stale here; callers notice through
                // generation().
                clear();
                if (!place(w, h, r)) return blank("does not fit an empty atlas");
                break;
            }
        }
        g.rect = r;
        for (int y = 0; y < h; ++y) {
            const int pitch = bm.pitch;
            // A negative pitch stores rows bottom up, so for h 3 the top row is stored row 2.
            const unsigned char* row = pitch >= 0
                                           ? bm.buffer + static_cast<std::ptrdiff_t>(y) * pitch
                                           : bm.buffer + static_cast<std::ptrdiff_t>(h - 1 - y) * -pitch;
            uint8_t* dst = &pixels_[static_cast<size_t>(r.y + y) * width_ + r.x];
            for (int x = 0; x < w; ++x) {
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // Mono bitmaps hold eight pixels per byte, leftmost in the high bit: x 10
                    // reads byte 1 with mask 0x20.
                    dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    dst[x] = row[x];
                } else {
                    dst[x] = 0;
                }
            }
        }
        markDirty(r);
    }
    return withUv(impl_->glyphs.emplace(k, g).first->second);
}

}  // namespace eng::text
