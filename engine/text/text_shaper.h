#pragma once
// Shaping, measuring and wrapping text. A string is split into runs by font (each
// code point takes the first face of the fallback chain that has it; spaces,
// digits and punctuation join the neighbouring run), every run is shaped with
// HarfBuzz, and the glyphs are laid out left to right in the order given: labels
// never reorder, so right-to-left text must already be in display order (see
// rtlToDisplay).
//
// Shaping is done once per string and style in font units and scaled to the pixel
// size asked for; results are kept in a bounded least-recently-used cache, so
// measuring the same label every frame is cheap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/text/rich_text.h"

namespace eng::text {

class FontLibrary;

enum class TextAlign { Left, Center, Right };

struct ShapedGlyph {
    int font = -1;         // index into the FontLibrary
    uint32_t glyphId = 0;  // 0 is the font's missing-glyph box
    float x = 0;           // pen position plus offset, pixels from the line's left edge
    float y = 0;           // offset above the baseline (y up), pixels
    float advance = 0;     // pixels
    uint32_t cluster = 0;  // byte offset of the source character in the text
    bool bold = false;
    bool italic = false;
    Color color = Color::white();
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    float width = 0;    // sum of the advances
    float ascent = 0;   // above the baseline: the tallest face used (at least the primary face)
    float descent = 0;  // below the baseline, positive
    float height() const { return ascent + descent; }
};

struct LaidOutLine {
    ShapedLine line;     // glyph clusters are byte offsets of the paragraph text
    float x = 0;         // the line's left edge, from the paragraph box's left
    float baseline = 0;  // from the paragraph's top, downwards
    size_t begin = 0;    // bytes [begin, end) of the paragraph text on this line
    size_t end = 0;
};

struct Paragraph {
    std::vector<LaidOutLine> lines;
    float width = 0;   // the widest line
    float height = 0;  // top of the first line to the bottom of the last
};

class TextShaper {
  public:
    explicit TextShaper(FontLibrary& fonts, size_t cacheCapacity = 1024);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // Shapes with FontLibrary::shared().
    static TextShaper& shared();

    // Width and height in pixels; '\n' starts a new line. An empty text is one
    // empty line (zero width). With no font, or a size that is not positive, the
    // size is zero.
    Vector2 measure(const std::string& utf8, float pixelSize, bool bold = false);
    Vector2 measure(const RichText& text, float pixelSize);

    // One line; control characters (including '\n') take no space.
    ShapedLine shapeLine(const std::string& utf8, float pixelSize, bool bold = false);
    ShapedLine shapeLine(const RichText& text, float pixelSize);

    // Lines broken at '\n' and, when maxWidth > 0, wrapped to maxWidth at spaces and
    // between Chinese/Japanese characters; a word wider than maxWidth is broken
    // between characters. Alignment is within maxWidth, or within the widest line
    // when there is no maximum. Lines are cut in the order given, so display-order
    // right-to-left text should be split into its lines before rtlToDisplay.
    Paragraph layoutParagraph(const std::string& utf8, float pixelSize, float maxWidth,
                              TextAlign align = TextAlign::Left, bool bold = false);
    Paragraph layoutParagraph(const RichText& text, float pixelSize, float maxWidth,
                              TextAlign align = TextAlign::Left);

    FontLibrary& fonts() { return fonts_; }
    void clearCache();
    size_t cacheSize() const;
    size_t cacheHits() const { return hits_; }
    size_t cacheMisses() const { return misses_; }

  private:
    struct EmLine;
    struct Impl;
    std::shared_ptr<const EmLine> shapeEm(const RichText& text);
    ShapedLine scale(const EmLine& em, const RichText& text, float pixelSize, uint32_t clusterBase) const;

    FontLibrary& fonts_;
    std::unique_ptr<Impl> impl_;
    size_t hits_ = 0;
    size_t misses_ = 0;
};

}  // namespace eng::text
