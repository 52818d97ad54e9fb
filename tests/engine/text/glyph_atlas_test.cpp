/*
 * Checks how glyph bitmaps are packed into a shared texture: placement, size buckets, blank
 * glyphs, dirty tracking, growth and clearing when full. The fixture shapes text into font and
 * glyph ids, asks the atlas for each one, and hands the resulting rectangles to the tests, which
 * read texels back through them. Each test builds its own atlas over the shared font library, so
 * counts and generations start fresh. Rectangles are copies taken at lookup time: growth keeps
 * them valid but changes the texture coordinates, while a clear can invalidate both.
 */
#include "engine/text/glyph_atlas.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/text/font_library.h"
#include "engine/text/text_shaper.h"

namespace eng::text {
namespace {

class GlyphAtlasTest : public ::testing::Test {
  protected:
    // Must stay declared before the shaper, which is initialised from it.
    FontLibrary& fonts = FontLibrary::shared();
    TextShaper shaper{fonts};

    // A fatal failure here makes the framework skip the test body, so no test runs without fonts.
    void SetUp() override { ASSERT_FALSE(fonts.empty()) << "the Noto fonts are not installed"; }

    // Adds every glyph of `text` at `size`; returns the placed ones.
    std::vector<AtlasGlyph> addAll(GlyphAtlas& atlas, const std::string& text, float size) {
        // One entry per shaped glyph, repeats and blanks included. If the atlas clears midway, the
        // earlier entries no longer describe what it holds.
        std::vector<AtlasGlyph> out;
        for (const ShapedGlyph& g : shaper.shapeLine(text, size).glyphs) {
            std::optional<AtlasGlyph> a = atlas.glyph(g.font, g.glyphId, size);
            EXPECT_TRUE(a.has_value());
            if (a) out.push_back(*a);
        }
        return out;
    }
    static std::string sample() {
        std::string s;
        // From '!' to '~' is 94 characters; the space is left out because it has no bitmap.
        for (char c = '!'; c <= '~'; ++c) s.push_back(c);
        return s +
               "开始游戏排行榜武器库设置商城击杀爆头金币榜单名字国家佣金第二名第一名第三名干的漂亮本局战绩模"
               "式杀敌数时间"
               "สวัสดีनमस्ते";
    }
};

TEST_F(GlyphAtlasTest, PacksManyGlyphsWithoutOverlap) {
    GlyphAtlas atlas(fonts, 512, 2048);
    std::vector<AtlasGlyph> placed;
    for (float size : {12.0f, 24.0f, 48.0f, 96.0f}) {
        for (const AtlasGlyph& g : addAll(atlas, sample(), size)) {
            if (!g.rect.empty()) placed.push_back(g);
        }
    }
    // At one glyph per character the 94 ASCII ones alone give 376 over the four sizes, so 300
    // leaves some slack.
    ASSERT_GT(placed.size(), 300u);
    // The same glyph comes back more than once (repeated characters): keep one of each.
    std::vector<AtlasGlyph> unique;
    for (const AtlasGlyph& g : placed) {
        bool seen = false;
        for (const AtlasGlyph& u : unique) seen = seen || (u.rect.x == g.rect.x && u.rect.y == g.rect.y);
        if (!seen) unique.push_back(g);
    }
    EXPECT_GE(atlas.glyphCount(), unique.size());  // grown, never cleared
    for (size_t i = 0; i < unique.size(); ++i) {
        const AtlasRect& r = unique[i].rect;
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, atlas.width());
        EXPECT_LE(r.y + r.height, atlas.height());
        for (size_t j = i + 1; j < unique.size(); ++j) {
            ASSERT_FALSE(r.overlaps(unique[j].rect)) << i << " overlaps " << j;
        }
    }
    // Texture coordinates match the rectangles at the final size.
    const int font = fonts.primaryFont(false);
    // Looked up again because u and v are fractions of the atlas size, and entries gathered
    // earlier may date from a smaller atlas.
    const AtlasGlyph g = *atlas.glyph(font, fonts.glyphIndex(font, U'W'), 96);
    EXPECT_FLOAT_EQ(g.u0 * atlas.width(), static_cast<float>(g.rect.x));
    EXPECT_FLOAT_EQ(g.v1 * atlas.height(), static_cast<float>(g.rect.y + g.rect.height));
}

TEST_F(GlyphAtlasTest, KeepsOneBitmapPerGlyphAndSizeBucket) {
    GlyphAtlas atlas(fonts);
    const int font = fonts.primaryFont(false);
    const uint32_t w = fonts.glyphIndex(font, U'W');
    AtlasGlyph a = *atlas.glyph(font, w, 20.0f);
    AtlasGlyph b = *atlas.glyph(font, w, 20.3f);  // same bucket
    EXPECT_EQ(a.rect.x, b.rect.x);
    EXPECT_EQ(a.rect.y, b.rect.y);
    EXPECT_EQ(atlas.glyphCount(), 1u);
    AtlasGlyph big = *atlas.glyph(font, w, 40.0f);
    EXPECT_EQ(atlas.glyphCount(), 2u);
    EXPECT_GT(big.rect.width, a.rect.width);
    EXPECT_EQ(big.bucket, 40);
    EXPECT_GT(a.top, 0);  // a capital stands on the baseline

    // The bitmap has ink inside its rectangle and a clear border around it.
    int ink = 0;
    // Above 128 counts only texels more than half covered, so faint antialiased edges do not pass
    // as ink.
    for (int y = 0; y < a.rect.height; ++y)
        for (int x = 0; x < a.rect.width; ++x) ink += atlas.pixel(a.rect.x + x, a.rect.y + y) > 128;
    EXPECT_GT(ink, 10);
    // The border loop reads at x - 1 and y - 1, which must lie inside the atlas.
    ASSERT_GT(a.rect.x, 0);
    ASSERT_GT(a.rect.y, 0);
    // Runs one texel past both sides, so the corners of the rows above and below are covered too.
    for (int x = -1; x <= a.rect.width; ++x) {
        EXPECT_EQ(atlas.pixel(a.rect.x + x, a.rect.y - 1), 0);
        EXPECT_EQ(atlas.pixel(a.rect.x + x, a.rect.y + a.rect.height), 0);
    }

    // 20.4 lands in bucket 20, and sizes beyond either end are clamped instead of refused.
    EXPECT_EQ(GlyphAtlas::sizeBucket(20.4f), 20);
    EXPECT_EQ(GlyphAtlas::sizeBucket(1000), GlyphAtlas::kMaxBucket);
    EXPECT_EQ(GlyphAtlas::sizeBucket(-3), 1);
}

TEST_F(GlyphAtlasTest, BlankAndInvalidGlyphs) {
    GlyphAtlas atlas(fonts);
    const int font = fonts.primaryFont(false);
    // A blank glyph is a success with an empty rectangle; no value at all means the font index was
    // invalid.
    std::optional<AtlasGlyph> space = atlas.glyph(font, fonts.glyphIndex(font, U' '), 20);
    ASSERT_TRUE(space.has_value());
    EXPECT_TRUE(space->rect.empty());
    EXPECT_FALSE(atlas.glyph(-1, 5, 20).has_value());
    // Valid font indices end at fontCount() - 1, so the count itself is the first one refused.
    EXPECT_FALSE(atlas.glyph(fonts.fontCount(), 5, 20).has_value());
    // An out-of-range id is blank and does not stop the font's other glyphs.
    std::optional<AtlasGlyph> bad = atlas.glyph(font, 0xFFFFFF, 20);
    ASSERT_TRUE(bad.has_value());
    EXPECT_TRUE(bad->rect.empty());
    EXPECT_FALSE(atlas.glyph(font, fonts.glyphIndex(font, U'A'), 20)->rect.empty());
}

TEST_F(GlyphAtlasTest, TracksDirtyTexels) {
    GlyphAtlas atlas(fonts);
    // Starts from a known state, so that only the two lookups below can mark texels.
    atlas.clearDirty();
    EXPECT_FALSE(atlas.dirty());
    const int font = fonts.primaryFont(false);
    AtlasGlyph a = *atlas.glyph(font, fonts.glyphIndex(font, U'A'), 30);
    AtlasGlyph b = *atlas.glyph(font, fonts.glyphIndex(font, U'B'), 30);
    ASSERT_TRUE(atlas.dirty());
    const AtlasRect d = atlas.dirtyRect();
    // The dirty area has to cover both new glyphs, but it may be larger than their union.
    for (const AtlasRect& r : {a.rect, b.rect}) {
        EXPECT_LE(d.x, r.x);
        EXPECT_LE(d.y, r.y);
        EXPECT_GE(d.x + d.width, r.x + r.width);
        EXPECT_GE(d.y + d.height, r.y + r.height);
    }
    atlas.clearDirty();
    // A repeated lookup writes no texels, so nothing needs uploading again.
    atlas.glyph(font, fonts.glyphIndex(font, U'A'), 30);  // already there
    EXPECT_FALSE(atlas.dirty());
}

TEST_F(GlyphAtlasTest, GrowsKeepingTheGlyphsItHas) {
    GlyphAtlas atlas(fonts, 64, 512);
    const int font = fonts.primaryFont(false);
    const uint32_t gid = fonts.glyphIndex(font, U'Q');
    AtlasGlyph q = *atlas.glyph(font, gid, 24);
    std::vector<uint8_t> before;
    for (int y = 0; y < q.rect.height; ++y)
        for (int x = 0; x < q.rect.width; ++x) before.push_back(atlas.pixel(q.rect.x + x, q.rect.y + y));
    // The generation changes on growth as well as on a clear, telling holders of old texture
    // coordinates to fetch them again.
    const uint32_t gen = atlas.generation();
    addAll(atlas, sample(), 24);
    EXPECT_GT(atlas.width(), 64);
    EXPECT_NE(atlas.generation(), gen);
    AtlasGlyph again = *atlas.glyph(font, gid, 24);
    EXPECT_EQ(again.rect.x, q.rect.x);
    EXPECT_EQ(again.rect.y, q.rect.y);
    // For example, a right edge at texel 20 gives u1 = 20/64 = 0.3125, and 20/128 = 0.156 once the
    // width doubles.
    EXPECT_LT(again.u1, q.u1);  // same texels, smaller share of a bigger image
    std::vector<uint8_t> after;
    for (int y = 0; y < q.rect.height; ++y)
        for (int x = 0; x < q.rect.width; ++x) after.push_back(atlas.pixel(q.rect.x + x, q.rect.y + y));
    EXPECT_EQ(before, after);
}

TEST_F(GlyphAtlasTest, ClearsWithAWarningWhenFullAtTheMaximumSize) {
    int warnings = 0;
    // The listener holds a reference to the local counter, so it has to be removed before this
    // test returns.
    int id = log::addListener([&](LogLevel level, const std::string& m) {
        warnings += level == LogLevel::Warning && m.find("atlas full") != std::string::npos;
    });
    // Keeps the expected warning off stderr; the listener still receives it.
    log::setStderrLevel(LogLevel::Error);
    GlyphAtlas atlas(fonts, 128, 128);
    const uint32_t gen = atlas.generation();
    // Only two 48-texel squares fit across 128, so these 18 different characters cannot all stay,
    // and the atlas may not grow.
    std::vector<AtlasGlyph> got = addAll(atlas, "开始游戏排行榜武器库设置商城击杀爆头", 48);
    log::removeListener(id);
    log::setStderrLevel(LogLevel::Info);
    EXPECT_GE(warnings, 1);
    EXPECT_NE(atlas.generation(), gen);
    EXPECT_EQ(atlas.width(), 128);
    // Fewer glyphs held than returned shows that the clear really dropped some.
    EXPECT_LT(atlas.glyphCount(), got.size());
    // The glyph returned last is really in the atlas now.
    const AtlasRect& r = got.back().rect;
    int ink = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) ink += atlas.pixel(r.x + x, r.y + y) > 0;
    EXPECT_GT(ink, 0);
}

}  // namespace
}  // namespace eng::text
