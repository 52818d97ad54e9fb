/*
 * Checks the parser that turns inline markup into plain text plus a list of style spans. Tests
 * feed a string to parseRichText, then read the result through its text, its spans or styleAt,
 * which takes an offset into the text with the tags already removed. The cases cover nested,
 * crossing and malformed tags, a base style given by the caller, and slicing.
 */
#include "engine/text/rich_text.h"

#include <gtest/gtest.h>

namespace eng::text {
namespace {

TEST(RichTextTest, TagsBecomeSpans) {
    RichText r = parseRichText("Kill <b>3</b> of <color=#FF8000>10 <i>enemies</i></color>!");
    EXPECT_EQ(r.text, "Kill 3 of 10 enemies!");
    // The runs are "Kill ", "3", " of ", "10 ", "enemies" and "!": a new span starts wherever the
    // style changes.
    ASSERT_EQ(r.spans.size(), 6u);
    EXPECT_EQ(r.text.substr(r.spans[1].begin, r.spans[1].end - r.spans[1].begin), "3");
    EXPECT_TRUE(r.spans[1].style.bold);
    EXPECT_FALSE(r.spans[2].style.bold);
    const TextStyle tens = r.styleAt(r.text.find("10"));
    EXPECT_FLOAT_EQ(tens.color.r, 1.0f);
    EXPECT_NEAR(tens.color.g, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(tens.color.b, 0.0f);
    EXPECT_FALSE(tens.italic);
    const TextStyle enemies = r.styleAt(r.text.find("enemies"));
    EXPECT_TRUE(enemies.italic);
    EXPECT_EQ(enemies.color, tens.color);
    EXPECT_EQ(r.styleAt(r.text.size() - 1).color, Color::white());
}

TEST(RichTextTest, SpansCoverTheTextWithoutGaps) {
    // The bold tag closes while the italic opened inside it is still open, so b carries both
    // styles and c only italic.
    RichText r = parseRichText("<b>a<i>b</b>c</i>d<color=#00000080>e");
    EXPECT_EQ(r.text, "abcde");
    size_t at = 0;
    for (const StyledSpan& s : r.spans) {
        EXPECT_EQ(s.begin, at);
        EXPECT_LT(s.begin, s.end);
        at = s.end;
    }
    EXPECT_EQ(at, r.text.size());
    EXPECT_TRUE(r.styleAt(1).bold && r.styleAt(1).italic);
    EXPECT_TRUE(!r.styleAt(2).bold && r.styleAt(2).italic);
    // An unclosed colour runs to the end; alpha comes from the last pair.
    EXPECT_NEAR(r.styleAt(4).color.a, 128 / 255.0f, 1e-6);
}

TEST(RichTextTest, MalformedOrUnknownTagsStayAsText) {
    const char* kept[] = {
        "a < b", "<size=3>x</size>", "<color=red>x", "<color=#12345>x", "<color=#GG0000>x", "x<b", "<>",
        "</i>x"};
    for (const char* s : kept) {
        RichText r = parseRichText(s);
        if (std::string(s) == "</i>x") {
            EXPECT_EQ(r.text, "x");  // a known closing tag with nothing open is dropped
        } else {
            EXPECT_EQ(r.text, s);
        }
    }
    EXPECT_TRUE(parseRichText("").spans.empty());
}

TEST(RichTextTest, BaseStyleAppliesOutsideTags) {
    TextStyle base;
    base.color = Color::red();
    // The second closing tag has no colour left to end. It must not remove the base style, so d is
    // still red.
    RichText r = parseRichText("a<color=#00FF00>b</color>c</color>d", base);
    EXPECT_EQ(r.text, "abcd");
    EXPECT_EQ(r.styleAt(0).color, Color::red());
    EXPECT_EQ(r.styleAt(1).color, Color::green());
    EXPECT_EQ(r.styleAt(3).color, Color::red());
}

TEST(RichTextTest, SliceRebasesSpans) {
    RichText r = parseRichText("ab<b>cd</b>ef");
    // Offsets 1 to 5 of "abcdef", end excluded, give "bcde"; the bold span moves from 2..4 to
    // 1..3.
    RichText s = r.slice(1, 5);
    EXPECT_EQ(s.text, "bcde");
    ASSERT_EQ(s.spans.size(), 3u);
    EXPECT_EQ(s.spans[1].begin, 1u);
    EXPECT_EQ(s.spans[1].end, 3u);
    EXPECT_TRUE(s.spans[1].style.bold);
    EXPECT_TRUE(r.slice(4, 2).text.empty());
}

}  // namespace
}  // namespace eng::text
