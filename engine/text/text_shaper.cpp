/*
 * Shapes text with HarfBuzz into positioned glyphs and lays out paragraphs with wrapping and
 * alignment. Lines are shaped at a size of 1 em and cached by text and boldness, then scaled to
 * pixels with italics and colour added, so one cached line serves many sizes and colours.
 * Paragraph layout cuts the text at newlines, wraps each part using its shaped widths, shapes the
 * resulting pieces again and stacks them by font metrics. The HarfBuzz buffer and the cache are
 * shared by all calls on a shaper and used without locking.
 */
#include "engine/text/text_shaper.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/text/font_library.h"
#include "engine/text/line_breaks.h"
#include "engine/text/lru_cache.h"
#include "engine/text/utf8.h"

namespace eng::text {

// A shaped line at a size of 1 (em units); scaled to pixels on the way out.
struct TextShaper::EmLine {
    struct Glyph {
        int font = -1;
        uint32_t glyphId = 0;
        float x = 0, y = 0, advance = 0;
        uint32_t cluster = 0;  // byte offset
    };
    std::vector<Glyph> glyphs;
    float width = 0, ascent = 0, descent = 0;
};

// One buffer is reused for all runs, so its contents last just until the next run is shaped.
struct TextShaper::Impl {
    hb_buffer_t* buffer = hb_buffer_create();
    LruCache<std::string, std::shared_ptr<const EmLine>> cache;
    explicit Impl(size_t capacity) : cache(capacity) {}
    ~Impl() { hb_buffer_destroy(buffer); }
};

namespace {

constexpr char32_t kZeroWidthSpace = 0x200B;

// These need no visible glyph, so font selection may leave them in a face that lacks them instead
// of splitting a run.
bool isDefaultIgnorable(char32_t cp) {
    return cp == 0x00AD || cp == 0x034F || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFE00 && cp <= 0xFE0F);
}

// Control characters take no space; a tab is a space.
char32_t shapingCodepoint(char32_t cp) {
    if (cp == U'\t') return U' ';
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return kZeroWidthSpace;
    return cp;
}

// Characters of these scripts have no face preference of their own and can follow a neighbour.
bool isWeak(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

void appendU32(std::string& key, uint32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    key.append(b, 4);
}

// Only boldness changes the shapes, so only it goes into the key.
std::string cacheKey(const RichText& rt) {
    std::vector<uint32_t> toggles;
    for (size_t i = 1; i < rt.spans.size(); ++i) {
        if (rt.spans[i].style.bold != rt.spans[i - 1].style.bold)
            toggles.push_back(static_cast<uint32_t>(rt.spans[i].begin));
    }
    std::string key;
    key.reserve(5 + toggles.size() * 4 + rt.text.size());
    appendU32(key, static_cast<uint32_t>(toggles.size()));
    key.push_back(!rt.spans.empty() && rt.spans.front().style.bold ? 1 : 0);
    for (uint32_t t : toggles) appendU32(key, t);
    key += rt.text;
    return key;
}

bool validSize(float px) {
    return std::isfinite(px) && px > 0;
}

}  // namespace

TextShaper::TextShaper(FontLibrary& fonts, size_t cacheCapacity)
    : fonts_(fonts), impl_(std::make_unique<Impl>(cacheCapacity)) {}

TextShaper::~TextShaper() = default;

TextShaper& TextShaper::shared() {
    // Not deleted, so it remains usable while other static objects are destroyed at exit.
    static TextShaper* shaper = new TextShaper(FontLibrary::shared());
    return *shaper;
}

// Cached lines hold font indices and glyph ids and are returned without consulting the fonts
// again, so a change to the font set makes this call necessary. Lines still held through a
// shared_ptr stay alive.
void TextShaper::clearCache() {
    impl_->cache.clear();
}
size_t TextShaper::cacheSize() const {
    return impl_->cache.size();
}

// Returns a shared pointer, so the line survives its eviction by a later call. The result depends
// on text and boldness alone; anything else that should affect shaping would have to enter
// cacheKey().
std::shared_ptr<const TextShaper::EmLine> TextShaper::shapeEm(const RichText& rt) {
    std::string key = cacheKey(rt);
    if (const auto* hit = impl_->cache.find(key)) {
        ++hits_;
        return *hit;
    }
    ++misses_;
    auto em = std::make_shared<EmLine>();
    const bool firstBold = !rt.spans.empty() && rt.spans.front().style.bold;
    const int primary = fonts_.primaryFont(firstBold);
    if (primary < 0) return impl_->cache.put(key, em);

    const std::vector<DecodedChar> chars = decodeUtf8(rt.text);
    const size_t n = chars.size();
    std::vector<hb_codepoint_t> cps(n);
    std::vector<char> bold(n);
    std::vector<hb_script_t> scripts(n);
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    // Offsets rise, so a single span cursor is enough. A character takes the boldness of the span
    // holding its first byte.
    for (size_t i = 0, span = 0; i < n; ++i) {
        cps[i] = shapingCodepoint(chars[i].cp);
        while (span + 1 < rt.spans.size() && chars[i].offset >= rt.spans[span].end) ++span;
        bold[i] = !rt.spans.empty() && rt.spans[span].style.bold;
        scripts[i] = hb_unicode_script(ufuncs, cps[i]);
    }

    // Pick a face per code point. Letters take the first face that has them;
    // spaces, digits, punctuation and marks stay in the neighbouring run's face
    // when it has them, so a run is not split for a space.
    std::vector<int> font(n, -1);
    auto natural = [&](size_t i) {
        int f = fonts_.fontFor(cps[i], bold[i]);
        // Falling back to the primary face gives a character without a matching face something to
        // be shaped with.
        return f >= 0 ? f : fonts_.primaryFont(bold[i]);
    };
    for (size_t i = 0; i < n; ++i) {
        if (!isWeak(scripts[i])) font[i] = natural(i);
    }
    // Filled from the back; n stands for none. For "a, b" the entries are 0, 3, 3, 3, 4.
    std::vector<size_t> nextStrong(n + 1, n);
    for (size_t i = n; i-- > 0;) nextStrong[i] = isWeak(scripts[i]) ? nextStrong[i + 1] : i;
    // Runs left to right, so the previous character's face is settled, even if that character is
    // weak itself. The strong faces were set in the first pass, so looking ahead to one is valid
    // too.
    for (size_t i = 0; i < n; ++i) {
        if (!isWeak(scripts[i])) continue;
        const bool ignorable = isDefaultIgnorable(cps[i]);
        auto fits = [&](size_t j) {
            // Equal boldness is required, so a space does not carry a bold face into regular text.
            return bold[j] == bold[i] && (ignorable || fonts_.hasGlyph(font[j], cps[i]));
        };
        if (i > 0 && fits(i - 1)) {
            // The preceding face is tried first. Text such as an opening bracket at the start has
            // none and looks ahead, but inherited marks do not, because they attach to what
            // precedes them.
            font[i] = font[i - 1];
        } else if (size_t j = nextStrong[i]; j < n && scripts[i] != HB_SCRIPT_INHERITED && fits(j)) {
            font[i] = font[j];
        } else {
            font[i] = natural(i);
        }
    }

    // Starting from the primary face gives an empty line a height as well.
    FontMetrics pm = fonts_.metrics(primary);
    em->ascent = pm.ascent;
    em->descent = pm.descent;
    hb_buffer_t* buf = impl_->buffer;
    float pen = 0;
    for (size_t start = 0; start < n;) {
        // A run extends as long as the face stays the same, since HarfBuzz shapes with one font
        // per call.
        size_t end = start + 1;
        while (end < n && font[end] == font[start]) ++end;
        const int f = font[start];
        hb_buffer_clear_contents(buf);
        unsigned flags = HB_BUFFER_FLAG_DEFAULT;
        // These flags mark the true ends of the text, so an inner run is not treated as its
        // beginning or end.
        if (start == 0) flags |= HB_BUFFER_FLAG_BOT;
        if (end == n) flags |= HB_BUFFER_FLAG_EOT;
        hb_buffer_set_flags(buf, static_cast<hb_buffer_flags_t>(flags));
        // The whole array is passed with a start and length, so HarfBuzz sees the characters
        // around the run. Cluster values are then indices into the full array, not into the run.
        hb_buffer_add_codepoints(buf, cps.data(), static_cast<int>(n), static_cast<unsigned>(start),
                                 static_cast<int>(end - start));
        // Always left to right: right-to-left text arrives in display order.
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        // Guessing fills in just the properties still unset, so the direction must be set before
        // this call.
        hb_buffer_guess_segment_properties(buf);
        hb_shape(fonts_.hbFont(f), buf, nullptr, 0);

        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        // Converts font units to ems: an advance of 1024 in a face with 2048 units per em becomes
        // 0.5.
        const float inv = 1.0f / fonts_.unitsPerEm(f);
        for (unsigned g = 0; g < count; ++g) {
            EmLine::Glyph gl;
            gl.font = f;
            gl.glyphId = info[g].codepoint;
            // Offsets shift this glyph alone; the pen moves by the advance.
            gl.x = pen + static_cast<float>(pos[g].x_offset) * inv;
            gl.y = static_cast<float>(pos[g].y_offset) * inv;
            gl.advance = static_cast<float>(pos[g].x_advance) * inv;
            // Maps the character index back to a byte offset, which style lookup and wrapping work
            // with.
            gl.cluster = info[g].cluster < n ? chars[info[g].cluster].offset : 0;
            pen += gl.advance;
            em->glyphs.push_back(gl);
        }
        FontMetrics m = fonts_.metrics(f);
        // A taller fallback face raises the whole line, so its glyphs have room.
        em->ascent = std::max(em->ascent, m.ascent);
        em->descent = std::max(em->descent, m.descent);
        start = end;
    }
    em->width = pen;
    return impl_->cache.put(key, em);
}

// The text in rt must be the one em was shaped from, because styles are looked up by its byte
// offsets. clusterBase is added afterwards and turns offsets within a piece into offsets within
// the paragraph.
ShapedLine TextShaper::scale(const EmLine& em, const RichText& rt, float px, uint32_t clusterBase) const {
    ShapedLine out;
    out.width = em.width * px;
    out.ascent = em.ascent * px;
    out.descent = em.descent * px;
    out.glyphs.reserve(em.glyphs.size());
    for (const EmLine::Glyph& g : em.glyphs) {
        TextStyle style = rt.styleAt(g.cluster);
        ShapedGlyph sg;
        sg.font = g.font;
        sg.glyphId = g.glyphId;
        sg.x = g.x * px;
        sg.y = g.y * px;
        sg.advance = g.advance * px;
        sg.cluster = g.cluster + clusterBase;
        sg.bold = style.bold;
        sg.italic = style.italic;
        sg.color = style.color;
        out.glyphs.push_back(sg);
    }
    return out;
}

ShapedLine TextShaper::shapeLine(const std::string& utf8, float pixelSize, bool bold) {
    TextStyle style;
    style.bold = bold;
    return shapeLine(RichText::plain(utf8, style), pixelSize);
}

ShapedLine TextShaper::shapeLine(const RichText& text, float pixelSize) {
    if (!validSize(pixelSize) || fonts_.empty()) return {};
    return scale(*shapeEm(text), text, pixelSize, 0);
}

Vector2 TextShaper::measure(const std::string& utf8, float pixelSize, bool bold) {
    TextStyle style;
    style.bold = bold;
    return measure(RichText::plain(utf8, style), pixelSize);
}

Vector2 TextShaper::measure(const RichText& text, float pixelSize) {
    if (!validSize(pixelSize) || fonts_.empty()) return {};
    if (text.text.find('\n') == std::string::npos) {
        std::shared_ptr<const EmLine> em = shapeEm(text);
        // Matches the height layoutParagraph() gives a single line: its baseline is the ascent,
        // and the descent is added below.
        return {em->width * pixelSize, (em->ascent + em->descent) * pixelSize};
    }
    // A maximum width of 0 turns wrapping off, so just the newlines split the text.
    Paragraph p = layoutParagraph(text, pixelSize, 0);
    return {p.width, p.height};
}

Paragraph TextShaper::layoutParagraph(const std::string& utf8, float pixelSize, float maxWidth,
                                      TextAlign align, bool bold) {
    TextStyle style;
    style.bold = bold;
    return layoutParagraph(RichText::plain(utf8, style), pixelSize, maxWidth, align);
}

namespace {

struct Segment {
    size_t begin, end;
};

// Greedy wrapping of one hard line whose shaped glyphs are `glyphs` (em units).
template <typename Glyph>
std::vector<Segment> wrapSegments(const std::vector<Glyph>& glyphs, std::string_view text, float maxEm) {
    // Advance of everything before byte b: prefix sums over glyphs ordered by cluster.
    std::vector<std::pair<uint32_t, float>> byCluster;
    byCluster.reserve(glyphs.size());
    for (const Glyph& g : glyphs) byCluster.emplace_back(g.cluster, g.advance);
    // Glyph order need not follow byte order after shaping, while the binary search below needs
    // sorted clusters.
    std::stable_sort(byCluster.begin(), byCluster.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Advances 0.5, 0.5 and 0.25 give 0, 0.5, 1.0 and 1.25, so the width of a byte range is one
    // subtraction.
    std::vector<float> prefix(byCluster.size() + 1, 0.0f);
    for (size_t i = 0; i < byCluster.size(); ++i) prefix[i + 1] = prefix[i] + byCluster[i].second;
    auto widthTo = [&](size_t b) {
        auto it = std::lower_bound(byCluster.begin(), byCluster.end(), b,
                                   [](const auto& e, size_t v) { return e.first < v; });
        return prefix[static_cast<size_t>(it - byCluster.begin())];
    };
    auto width = [&](size_t a, size_t b) { return widthTo(b) - widthTo(a); };
    // The small tolerance keeps rounding from wrapping a line that fits exactly, such as one whose
    // limit is its own measured width.
    const float limit = maxEm * 1.0001f + 1e-6f;

    std::vector<LineBreak> breaks = findLineBreaks(text);
    // The text's end serves as a last break, so the remainder is a candidate like the others.
    breaks.push_back({text.size(), text.size()});
    std::vector<Segment> out;
    size_t pos = 0, k = 0;
    while (pos < text.size()) {
        while (k < breaks.size() && breaks[k].lineEnd <= pos) ++k;
        if (k == breaks.size()) break;
        size_t best = breaks.size();
        // Takes the last break that fits. With letters of 0.5 em, spaces of 0.25 and a limit of
        // 2.5, "aa bb cc" measures 1, 2.25 and 3.5 at its breaks, so the first line is [0, 5) and
        // the next starts at 6.
        for (size_t j = k; j < breaks.size() && width(pos, breaks[j].lineEnd) <= limit; ++j) best = j;
        if (best < breaks.size()) {
            out.push_back({pos, breaks[best].lineEnd});
            pos = breaks[best].nextStart;
            continue;
        }
        // The next word alone is too wide: break it between clusters, keeping at
        // least one cluster on the line.
        const size_t wordEnd = breaks[k].lineEnd;
        // Zero can mean "no cut" because accepted clusters lie beyond pos.
        size_t cut = 0;
        for (const auto& entry : byCluster) {
            const size_t cluster = entry.first;
            if (cluster <= pos || cluster >= wordEnd || cluster == cut) continue;
            // The first candidate is accepted even when too wide, so pos advances and the loop
            // ends. For "abcd" at 1 em per letter and a limit of 2, the cut moves to 1, then 2,
            // and 3 is refused.
            if (cut != 0 && width(pos, cluster) > limit) break;
            cut = cluster;
        }
        // The word is a single cluster that cannot be split, so it overflows on a line of its own.
        if (cut == 0) {
            out.push_back({pos, wordEnd});
            pos = breaks[k].nextStart;
        } else {
            out.push_back({pos, cut});
            pos = cut;
        }
    }
    return out;
}

}  // namespace

Paragraph TextShaper::layoutParagraph(const RichText& text, float pixelSize, float maxWidth,
                                      TextAlign align) {
    Paragraph p;
    if (!validSize(pixelSize) || fonts_.empty()) return p;
    const bool wrap = std::isfinite(maxWidth) && maxWidth > 0;
    size_t a = 0;
    // Tests the end after adding a line, so empty text gives one empty line and a trailing newline
    // adds an empty last one.
    while (true) {
        size_t b = text.text.find('\n', a);
        if (b == std::string::npos) b = text.text.size();
        RichText hard = text.slice(a, b);
        std::vector<Segment> segments;
        if (wrap && !hard.text.empty()) {
            // The limit is converted to ems because the cached advances are at size 1.
            segments = wrapSegments(shapeEm(hard)->glyphs, hard.text, maxWidth / pixelSize);
        }
        if (segments.empty()) segments.push_back({0, hard.text.size()});
        for (const Segment& s : segments) {
            RichText piece = hard.slice(s.begin, s.end);
            LaidOutLine l;
            // Pieces are shaped afresh rather than cut out of the hard line, since kerning,
            // ligatures and faces can depend on text now on another line.
            l.line = scale(*shapeEm(piece), piece, pixelSize, static_cast<uint32_t>(a + s.begin));
            l.begin = a + s.begin;
            l.end = a + s.end;
            p.width = std::max(p.width, l.line.width);
            p.lines.push_back(std::move(l));
        }
        if (b >= text.text.size()) break;
        a = b + 1;
    }

    const FontMetrics pm = fonts_.metrics(fonts_.primaryFont(false));
    const float minLineHeight = (pm.ascent + pm.descent + pm.lineGap) * pixelSize;
    // Without wrapping, lines are aligned within the widest one.
    const float box = wrap ? maxWidth : p.width;
    float baseline = 0;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        LaidOutLine& l = p.lines[i];
        if (i == 0) {
            baseline = l.line.ascent;
        } else {
            const ShapedLine& prev = p.lines[i - 1].line;
            // Baselines are at least one primary-face line height apart, and further when tall
            // fallback faces meet. With ascent 0.9, descent 0.25 and gap 0.05 at 20 pixels the
            // minimum is 24.
            baseline += std::max(minLineHeight, prev.descent + l.line.ascent);
        }
        l.baseline = baseline;
        switch (align) {
            case TextAlign::Left:
                l.x = 0;
                break;
            case TextAlign::Center:
                // A 60 pixel line in a box of 100 starts at 20; a line wider than the box gets a
                // negative x and overhangs both sides equally.
                l.x = (box - l.line.width) * 0.5f;
                break;
            case TextAlign::Right:
                l.x = box - l.line.width;
                break;
        }
    }
    if (!p.lines.empty()) p.height = p.lines.back().baseline + p.lines.back().line.descent;
    return p;
}

}  // namespace eng::text
