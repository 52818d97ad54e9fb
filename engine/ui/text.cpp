/*
 * Turns a label's string into textured glyph quads. Measuring and drawing both go through
 * paragraphAt, which styles, shapes and wraps the string at a given size, so the best-fit search,
 * the preferred sizes and the mesh share one set of line-breaking rules. populateMesh asks layout
 * for the font size, the visible line count and the origin, then places the glyphs line by line.
 * Baselines count downwards from the paragraph's top while rectangles have y pointing up, hence
 * the subtractions when the two meet.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/text/glyph_atlas.h"
#include "engine/text/rich_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_texture.h"

namespace eng {
namespace {
constexpr float kItalicShear = 0.2f;

// Relies on TextAnchor's order, three columns in each of three rows: MiddleRight is 5, so 5 % 3 =
// 2 gives 1.0 (right) here and 5 / 3 = 1 gives 0.5 (middle) in alignY.
float alignX(TextAnchor a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
float alignY(TextAnchor a) {
    return static_cast<int>(a) / 3 * 0.5f;
}  // 0 top, 1 bottom
}  // namespace

void Text::setFontSize(int size) {
    fontSize_ = std::clamp(size, 1, 512);
}

text::RichText Text::richText() const {
    text::TextStyle base;
    base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldItalic;
    base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldItalic;
    base.color = color_;
    return supportRichText ? text::parseRichText(text_, base) : text::RichText::plain(text_, base);
}

text::Paragraph Text::paragraphAt(float size, float maxWidth) const {
    text::Paragraph p = text::TextShaper::shared().layoutParagraph(richText(), size, maxWidth);
    // A zero, negative or non-finite spacing counts as 1.
    float spacing = std::isfinite(lineSpacing) && lineSpacing > 0 ? lineSpacing : 1.0f;
    if (spacing != 1.0f && p.lines.size() > 1) {
        // The first line stays put and only the distances from it scale: baselines 12 and 28 at
        // spacing 1.5 become 12 and 36. The height must then be recomputed, as fits and layout
        // rely on it.
        float first = p.lines[0].baseline;
        for (auto& l : p.lines) l.baseline = first + (l.baseline - first) * spacing;
        const auto& last = p.lines.back();
        p.height = last.baseline + last.line.descent;
    }
    return p;
}

bool Text::fits(float size, const Rect& r) const {
    bool wrap = horizontalOverflow == HorizontalOverflow::Wrap;
    // A maximum width of 0 means no wrapping. When wrapping, only the height is tested.
    text::Paragraph p = paragraphAt(size, wrap ? r.width : 0.0f);
    return p.height <= r.height + 0.01f && (wrap || p.width <= r.width + 0.01f);
}

int Text::fontSizeFor(const Rect& r) const {
    if (!bestFit) return fontSize_;
    // Swapped bounds are tolerated, and both are held to the range setFontSize allows.
    int lo = std::clamp(std::min(bestFitMinSize, bestFitMaxSize), 1, 512);
    int hi = std::clamp(std::max(bestFitMinSize, bestFitMaxSize), 1, 512);
    if (fits(static_cast<float>(hi), r)) return hi;
    // Largest size that fits; the minimum when none does.
    while (lo < hi) {
        // Rounds up so that the search ends: with lo 10 and hi 11, rounding down would give 10
        // again and lo would never move.
        int mid = (lo + hi + 1) / 2;
        if (fits(static_cast<float>(mid), r))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

int Text::resolvedFontSize() {
    return bestFit ? fontSizeFor(rectTransform()->rect()) : fontSize_;
}

float Text::preferredWidth() {
    // Uses the set font size, not the best-fit one, which depends on the rectangle.
    return paragraphAt(static_cast<float>(fontSize_), 0.0f).width;
}

float Text::preferredHeight() {
    float w = horizontalOverflow == HorizontalOverflow::Wrap ? rectTransform()->rect().width : 0.0f;
    return paragraphAt(static_cast<float>(fontSize_), std::max(w, 0.0f)).height;
}

Text::Layout Text::layout(const Rect* known) {
    Layout out;
    Rect r = known ? *known : rectTransform()->rect();
    out.fontSize = static_cast<float>(fontSizeFor(r));
    bool wrap = horizontalOverflow == HorizontalOverflow::Wrap;
    out.paragraph = paragraphAt(out.fontSize, wrap ? std::max(r.width, 0.0f) : 0.0f);
    const auto& lines = out.paragraph.lines;
    out.visibleLines = lines.size();
    float height = out.paragraph.height;
    if (verticalOverflow == VerticalOverflow::Truncate) {
        // The first line always shows: a rectangle a little short for a tall script
        // (Persian, Thai) must not hide the whole label.
        size_t n = lines.empty() ? 0 : 1;
        while (n < lines.size() && lines[n].baseline + lines[n].line.descent <= r.height + 0.01f) ++n;
        out.visibleLines = n;
        // Alignment below uses the height of the lines that remain, not of the whole text.
        height = n == 0 ? 0.0f : lines[n - 1].baseline + lines[n - 1].line.descent;
    }
    // The x stays at the left edge because each line is aligned by its own width in populateMesh.
    // Vertically, text 40 high in a rectangle 100 high, aligned to the middle, starts (100 - 40) *
    // 0.5 = 30 below the top. Text taller than the rectangle makes the difference negative and
    // spills over evenly at the middle.
    out.origin = {r.x, r.y + r.height - (r.height - height) * alignY(alignment)};
    return out;
}

void Text::populateMesh(UiMesh& mesh, const UiMeshContext& ctx) {
    mesh.clear();
    mesh.texture = kGlyphAtlasTexture;
    if (text_.empty()) return;
    Rect r = rectFor(ctx);
    Layout lay = layout(&r);
    float pixelScale = std::isfinite(ctx.pixelScale) && ctx.pixelScale > 0 ? ctx.pixelScale : 1.0f;
    // Glyphs are rasterised at their size in screen pixels, so a scaled canvas stays sharp.
    float rasterSize = lay.fontSize * pixelScale;
    text::GlyphAtlas& atlas = UiTextures::glyphAtlas();
    for (size_t li = 0; li < lay.visibleLines; ++li) {
        const text::LaidOutLine& line = lay.paragraph.lines[li];
        float x0 = lay.origin.x + (r.width - line.line.width) * alignX(alignment);
        float baseline = lay.origin.y - line.baseline;
        for (const text::ShapedGlyph& g : line.line.glyphs) {
            std::optional<text::AtlasGlyph> ag = atlas.glyph(g.font, g.glyphId, rasterSize);
            if (!ag || ag->rect.empty() || ag->bucket <= 0) continue;
            // Converts atlas pixels to canvas units: with font size 20 and a bucket of 40, k is
            // 0.5 and a bitmap 24 wide covers 12 units.
            float k = lay.fontSize / static_cast<float>(ag->bucket);
            float left = x0 + g.x + ag->left * k;
            float top = baseline + g.y + ag->top * k;
            float right = left + ag->rect.width * k;
            float bottom = top - ag->rect.height * k;
            // Slants about the baseline, so a point 10 above it moves 2 right and a point below it
            // moves left.
            float shearTop = g.italic ? (top - baseline) * kItalicShear : 0.0f;
            float shearBottom = g.italic ? (bottom - baseline) * kItalicShear : 0.0f;
            uint32_t a = mesh.addVertex({left + shearBottom, bottom}, {ag->u0, ag->v1}, g.color);
            uint32_t b = mesh.addVertex({left + shearTop, top}, {ag->u0, ag->v0}, g.color);
            uint32_t c = mesh.addVertex({right + shearTop, top}, {ag->u1, ag->v0}, g.color);
            uint32_t d = mesh.addVertex({right + shearBottom, bottom}, {ag->u1, ag->v1}, g.color);
            mesh.addTriangle(a, d, c);
            mesh.addTriangle(c, b, a);
        }
    }
}

void Text::inspect(Inspector& in) {
    Graphic::inspect(in);
    in("text", text_);
    in.property(
        "fontSize", [this] { return fontSize_; }, [this](int s) { setFontSize(s); });
    in.property(
        "alignment", [this] { return static_cast<int>(alignment); },
        [this](int a) {
            // Out-of-range values are ignored, which keeps alignX and alignY within 0 to 1.
            if (a >= 0 && a <= 8) alignment = static_cast<TextAnchor>(a);
        });
    in("supportRichText", supportRichText);
    in("bestFit", bestFit);
}

}  // namespace eng
