/*
 * Exercises the text shaper against real Noto fonts, from single lines of glyphs up to wrapped and
 * aligned paragraphs. A FontLibrary picks a face for each stretch of text, TextShaper turns the
 * stretches into positioned glyphs, and measure and layoutParagraph are compared with those same
 * shaped lines. Expected widths are mostly derived from other measurements rather than written as
 * pixel numbers. The last two tests build their own libraries, one empty and one partial, to check
 * what happens when faces are absent.
 */
#include "engine/text/text_shaper.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/text/font_library.h"
#include "engine/text/rtl_text.h"
#include "engine/text/utf8.h"

namespace eng::text {
namespace {

// Gives each test a fresh shaper, and so a fresh shape cache, over the one shared font library.
class TextShaperTest : public ::testing::Test {
  protected:
    FontLibrary& fonts = FontLibrary::shared();
    TextShaper shaper{fonts};

    // ASSERT in SetUp makes GoogleTest skip the test body, so missing fonts show up as one clear
    // failure instead of many odd ones.
    void SetUp() override { ASSERT_FALSE(fonts.empty()) << "the Noto fonts are not installed"; }

    // Collects the distinct face names used on a line; comparing with a one-element set proves
    // that no glyph fell back to another face.
    std::set<std::string> fontsOf(const ShapedLine& line) {
        std::set<std::string> names;
        for (const ShapedGlyph& g : line.glyphs) names.insert(fonts.fontName(g.font));
        return names;
    }
    // An empty line counts as a failure, so a shaper that returned nothing could not pass.
    static bool allGlyphsFound(const ShapedLine& line) {
        for (const ShapedGlyph& g : line.glyphs)
            if (g.glyphId == 0) return false;
        return !line.glyphs.empty();
    }
    // Line begin and end are offsets into the original paragraph string, end excluded.
    static std::string lineText(const Paragraph& p, size_t i, const std::string& text) {
        return text.substr(p.lines[i].begin, p.lines[i].end - p.lines[i].begin);
    }
};

TEST_F(TextShaperTest, LatinMeasuresByLengthSizeAndWeight) {
    Vector2 head = shaper.measure("HEAD", 20);
    Vector2 headShot = shaper.measure("HEADSHOT", 20);
    EXPECT_GT(head.x, 0);
    // Eight letters against four should be close to double; 1.5 leaves room for the differing
    // letter widths.
    EXPECT_GT(headShot.x, head.x * 1.5f);
    // Height comes from the font and size, not from which letters or how many are measured.
    EXPECT_FLOAT_EQ(head.y, headShot.y);
    EXPECT_GT(head.y, 20 * 0.9f);
    EXPECT_GE(shaper.measure("HEADSHOT", 20, true).x, headShot.x);
    // Width scales linearly with size, with no rounding to whole pixels that would make the
    // doubled size drift.
    EXPECT_NEAR(shaper.measure("HEADSHOT", 40).x, 2 * headShot.x, 1e-3);

    ShapedLine bold = shaper.shapeLine("Gold", 20, true);
    EXPECT_EQ(fontsOf(bold), std::set<std::string>{"NotoSans-Bold.ttf"});
    EXPECT_EQ(fontsOf(shaper.shapeLine("Gold", 20)), std::set<std::string>{"NotoSans-Regular.ttf"});
    EXPECT_TRUE(allGlyphsFound(bold));
}

TEST_F(TextShaperTest, GlyphsRunLeftToRightInTheOrderGiven) {
    const std::string text = "Kill 3";
    ShapedLine line = shaper.shapeLine(text, 32);
    // One glyph per byte holds here because the text is ASCII and no ligature forms in it.
    ASSERT_EQ(line.glyphs.size(), text.size());
    float pen = 0;
    for (size_t i = 0; i < line.glyphs.size(); ++i) {
        EXPECT_EQ(line.glyphs[i].cluster, i);
        // Each glyph starts where the advances before it end, so the sum after the loop must equal
        // the line width.
        EXPECT_NEAR(line.glyphs[i].x, pen, 1e-3);
        pen += line.glyphs[i].advance;
    }
    EXPECT_NEAR(line.width, pen, 1e-3);
}

TEST_F(TextShaperTest, ChineseFallsBackToTheCjkFace) {
    const std::string text = "开始游戏";
    ShapedLine line = shaper.shapeLine(text, 24);
    ASSERT_EQ(line.glyphs.size(), 4u);
    EXPECT_TRUE(allGlyphsFound(line));
    EXPECT_EQ(fontsOf(line), std::set<std::string>{"NotoSansCJK-Regular.ttc#2"});
    // CJK characters are one em wide, so four at size 24 give about 96; the tolerance is a tenth
    // of an em.
    EXPECT_NEAR(line.width, 4 * 24, 24 * 0.1);
    EXPECT_EQ(fontsOf(shaper.shapeLine(text, 24, true)), std::set<std::string>{"NotoSansCJK-Bold.ttc#2"});
}

TEST_F(TextShaperTest, SpacesDigitsAndPunctuationJoinTheNeighbouringRun) {
    // The space, the digits and the full stop could each come from another face, but one run keeps
    // a single look and spacing.
    EXPECT_EQ(fontsOf(shaper.shapeLine("击杀 12。", 24)), std::set<std::string>{"NotoSansCJK-Regular.ttc#2"});
    EXPECT_EQ(fontsOf(shaper.shapeLine("AK47, M4A1", 24)), std::set<std::string>{"NotoSans-Regular.ttf"});
    // Digits that open a display-order Persian line go with the Arabic run after them.
    ShapedLine mixed = shaper.shapeLine(rtlToDisplay("بازی 12"), 24);
    EXPECT_EQ(fontsOf(mixed), std::set<std::string>{"NotoSansArabic-Regular.ttf"});
}

TEST_F(TextShaperTest, PersianDisplayOrderShapesWithTheArabicFace) {
    // The string holds presentation forms already in visual order, so the shaper must neither join
    // nor reverse them again.
    const std::string display = rtlToDisplay("پیروزی");
    ShapedLine line = shaper.shapeLine(display, 30);
    ASSERT_EQ(line.glyphs.size(), 6u);  // presentation forms map one to one
    EXPECT_TRUE(allGlyphsFound(line));
    EXPECT_EQ(fontsOf(line), std::set<std::string>{"NotoSansArabic-Regular.ttf"});
    // Not reordered: clusters and pen positions increase left to right.
    for (size_t i = 1; i < line.glyphs.size(); ++i) {
        EXPECT_GT(line.glyphs[i].cluster, line.glyphs[i - 1].cluster);
        EXPECT_GT(line.glyphs[i].x, line.glyphs[i - 1].x);
    }
    EXPECT_GT(shaper.measure(display, 30).x, 0);
}

// Cyrillic and Greek share the Latin face, while Thai, Devanagari and Hebrew each need a face of
// their own.
TEST_F(TextShaperTest, ComplexScriptsFindTheirFaces) {
    struct Case {
        const char* text;
        const char* font;
    };
    const Case cases[] = {{"สวัสดี", "NotoSansThai-Regular.ttf"},
                          {"नमस्ते", "NotoSansDevanagari-Regular.ttf"},
                          {"Привет Ελλάδα", "NotoSans-Regular.ttf"},
                          {"שלום", "NotoSansHebrew-Regular.ttf"}};
    for (const Case& c : cases) {
        ShapedLine line = shaper.shapeLine(c.text, 24);
        EXPECT_TRUE(allGlyphsFound(line)) << c.text;
        EXPECT_EQ(fontsOf(line), std::set<std::string>{c.font}) << c.text;
    }
    // A Devanagari conjunct shapes to fewer glyphs than code points.
    EXPECT_LT(shaper.shapeLine("क्ष", 24).glyphs.size(), toUtf32("क्ष").size());
}

TEST_F(TextShaperTest, OddInputIsSafe) {
    ShapedLine missing = shaper.shapeLine("a\U0010FFFD", 20);  // no face has this one
    // A character without a face still yields a glyph, with id 0, so it is not silently lost from
    // the line.
    ASSERT_EQ(missing.glyphs.size(), 2u);
    EXPECT_EQ(missing.glyphs[1].glyphId, 0u);
    // Two letters plus one replacement glyph for each of the two invalid bytes.
    EXPECT_EQ(shaper.shapeLine("ok\xFF\xC0", 20).glyphs.size(), 4u);
    // Control characters take no space.
    EXPECT_NEAR(shaper.shapeLine("a\x01\nb", 20).width, shaper.shapeLine("ab", 20).width, 1e-3);
    // NaN fails every comparison, so a plain test for size <= 0 would let it through; it must
    // behave like zero and negative sizes.
    for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(shaper.measure("abc", bad), Vector2{});
        EXPECT_TRUE(shaper.layoutParagraph("abc", bad, 100).lines.empty());
    }
    Vector2 empty = shaper.measure("", 20);
    EXPECT_EQ(empty.x, 0);
    // Empty text has no width but keeps the line height, so a label does not collapse while it is
    // blank.
    EXPECT_GT(empty.y, 0);
}

TEST_F(TextShaperTest, RichTextCarriesStylePerGlyph) {
    RichText r = parseRichText("a<b>b</b><i><color=#FF0000>c</color></i>");
    ShapedLine line = shaper.shapeLine(r, 20);
    ASSERT_EQ(line.glyphs.size(), 3u);
    // Bold selects another font file, whereas italic is only a flag on the glyph that the drawing
    // code has to act on.
    EXPECT_EQ(fonts.fontName(line.glyphs[0].font), "NotoSans-Regular.ttf");
    EXPECT_EQ(fonts.fontName(line.glyphs[1].font), "NotoSans-Bold.ttf");
    EXPECT_TRUE(line.glyphs[1].bold);
    EXPECT_TRUE(line.glyphs[2].italic);
    EXPECT_EQ(line.glyphs[2].color, Color::red());
    EXPECT_EQ(line.glyphs[0].color, Color::white());
    // Measuring rich text must take the bold face into account and agree with the line that gets
    // drawn.
    EXPECT_NEAR(shaper.measure(r, 20).x, line.width, 1e-3);
}

TEST_F(TextShaperTest, WrapsAtSpacesWithinMaxWidth) {
    const std::string text = "one two three four";
    // Wide enough for "three four" with one pixel to spare, but not for "one two three", so the
    // break has to fall after "two".
    const float maxWidth = shaper.measure("three four", 20).x + 1;
    Paragraph p = shaper.layoutParagraph(text, 20, maxWidth);
    ASSERT_EQ(p.lines.size(), 2u);
    // The space at the break belongs to neither line, so it adds no width and does not indent the
    // next one.
    EXPECT_EQ(lineText(p, 0, text), "one two");
    EXPECT_EQ(lineText(p, 1, text), "three four");
    // Clusters count from the start of the paragraph, not of the line, so they can index the
    // original text directly.
    EXPECT_EQ(p.lines[1].line.glyphs.front().cluster, text.find("three"));
    for (const LaidOutLine& l : p.lines) EXPECT_LE(l.line.width, maxWidth);
    EXPECT_GT(p.lines[1].baseline, p.lines[0].baseline);
    // The paragraph ends at the descent of its last line, with no extra gap below it.
    EXPECT_NEAR(p.height, p.lines[1].baseline + p.lines[1].line.descent, 1e-3);

    // No maximum: one line; newlines always break, an empty line keeps its height.
    EXPECT_EQ(shaper.layoutParagraph(text, 20, 0).lines.size(), 1u);
    Paragraph hard = shaper.layoutParagraph("a\n\nb", 20, 0);
    ASSERT_EQ(hard.lines.size(), 3u);
    EXPECT_TRUE(hard.lines[1].line.glyphs.empty());
    EXPECT_GT(hard.lines[2].baseline - hard.lines[1].baseline, 15);
    EXPECT_NEAR(shaper.measure("a\n\nb", 20).y, hard.height, 1e-3);
}

TEST_F(TextShaperTest, WrapsChineseBetweenCharactersButNotBeforeClosingPunctuation) {
    const float size = 20;
    // Three and a half characters fit, so the eight are split 3, 3 and 2.
    Paragraph p = shaper.layoutParagraph("开始游戏开始游戏", size, 3.5f * size);
    ASSERT_EQ(p.lines.size(), 3u);
    EXPECT_EQ(p.lines[0].line.glyphs.size(), 3u);
    const std::string text = "中文。";
    // The first two characters would fit, but then the full stop would open the second line; the
    // break moves back by one character to keep it attached.
    Paragraph punct = shaper.layoutParagraph(text, size, 2.5f * size);
    ASSERT_EQ(punct.lines.size(), 2u);
    EXPECT_EQ(lineText(punct, 1, text), "文。");
}

TEST_F(TextShaperTest, BreaksAWordWiderThanTheLine) {
    const std::string text = "ABCDEFGHIJKLMNOP";
    // The half pixel keeps rounding from pushing "ABCD" itself over the limit.
    const float maxWidth = shaper.measure("ABCD", 20).x + 0.5f;
    Paragraph p = shaper.layoutParagraph(text, 20, maxWidth);
    ASSERT_GE(p.lines.size(), 4u);
    std::string joined;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        EXPECT_LE(p.lines[i].line.width, maxWidth);
        joined += lineText(p, i, text);
    }
    // Breaking inside a word removes nothing, so the lines joined together give back the whole
    // string.
    EXPECT_EQ(joined, text);
    // Narrower than one letter: still one letter per line, never an endless loop.
    EXPECT_EQ(shaper.layoutParagraph("WWW", 20, 1).lines.size(), 3u);
}

TEST_F(TextShaperTest, AlignsLinesInTheBox) {
    const float maxWidth = 300;
    for (TextAlign a : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        Paragraph p = shaper.layoutParagraph("short\nmuch longer line", 20, maxWidth, a);
        ASSERT_EQ(p.lines.size(), 2u);
        for (const LaidOutLine& l : p.lines) {
            const float expected = a == TextAlign::Left     ? 0
                                   : a == TextAlign::Center ? (maxWidth - l.line.width) / 2
                                                            : maxWidth - l.line.width;
            EXPECT_NEAR(l.x, expected, 1e-3);
        }
    }
    // Without a maximum the box is the widest line.
    Paragraph p = shaper.layoutParagraph("short\nmuch longer line", 20, 0, TextAlign::Right);
    // The second line is the widest and sets the box, so right alignment leaves it at 0 and moves
    // only the shorter one.
    EXPECT_NEAR(p.lines[1].x, 0, 1e-3);
    EXPECT_NEAR(p.lines[0].x + p.lines[0].line.width, p.width, 1e-3);
}

TEST_F(TextShaperTest, CachesShapesPerStringAndStyleAcrossSizes) {
    // Room for four entries, few enough for the loop below to overflow the cache.
    TextShaper small(fonts, 4);
    small.measure("HeadShot", 20);
    // The size is not part of the cache key: the second call reuses the shapes and scales them.
    small.measure("HeadShot", 33);
    EXPECT_EQ(small.cacheMisses(), 1u);
    EXPECT_EQ(small.cacheHits(), 1u);
    // Bold uses another face with other glyphs, so it needs an entry of its own.
    small.measure("HeadShot", 20, true);
    EXPECT_EQ(small.cacheMisses(), 2u);
    // Ten new strings are ten more misses, 12 in all, while the cache stays at its limit of four.
    for (int i = 0; i < 10; ++i) small.measure("label " + std::to_string(i), 20);
    EXPECT_EQ(small.cacheSize(), 4u);
    // Colour does not change the shapes: same entry.
    small.shapeLine(parseRichText("<color=#FF0000>label 9</color>"), 20);
    EXPECT_EQ(small.cacheMisses(), 12u);
}

TEST(TextShaperNoFontTest, MeasuresZeroAndDoesNotCrash) {
    // The lambda adds a bool, so just messages at Error level are counted.
    int errors = 0;
    int id =
        log::addListener([&](LogLevel level, const std::string&) { errors += level == LogLevel::Error; });
    log::setStderrLevel(LogLevel::Error);
    FontLibrary none;
    EXPECT_EQ(none.loadNotoFonts({"/nonexistent/fonts"}), 0);
    // The listener captures a local by reference and must be removed before that variable goes out
    // of scope.
    log::removeListener(id);
    log::setStderrLevel(LogLevel::Info);
    // The failed load reports one error in total.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(none.addFont("/nonexistent/font.ttf"), -1);

    TextShaper shaper(none);
    // With no face at all even the line height is zero, unlike empty text in a library that has
    // fonts.
    EXPECT_EQ(shaper.measure("Hello 中文", 20), Vector2{});
    EXPECT_TRUE(shaper.shapeLine("Hello", 20).glyphs.empty());
    EXPECT_TRUE(shaper.layoutParagraph("Hello world", 20, 10).lines.empty());
    EXPECT_EQ(none.fontFor(U'a', false), -1);
    // Index 3 is out of range in an empty library; the answer is the missing glyph rather than a
    // read past the end.
    EXPECT_EQ(none.glyphIndex(3, U'a'), 0u);
}

TEST(FontLibraryTest, MissingFacesAreSkippedInTheChain) {
    FontLibrary fonts;
    // Only the CJK folder: Latin falls through to the CJK face, which has it.
    fonts.loadNotoFonts({"/usr/share/fonts/opentype/noto"});
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.fontName(fonts.fontFor(U'A', false)), "NotoSansCJK-Regular.ttc#2");
    // -1 means that no loaded face has the character.
    EXPECT_EQ(fonts.fontFor(U'ก', false), -1);
    TextShaper shaper(fonts);
    // The Thai letters have no face here, but the Latin part still gives the line a width.
    EXPECT_GT(shaper.measure("Thai: สวัสดี", 20).x, 0);
}

}  // namespace
}  // namespace eng::text
