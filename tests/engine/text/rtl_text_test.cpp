#include "engine/text/rtl_text.h"

#include <gtest/gtest.h>

#include "engine/text/utf8.h"

namespace eng::text {
namespace {

struct RtlCase {
    const char* name;
    const char* logical;
    std::u32string display;
};

// Expected forms worked out by hand from the joining rules: a letter joins a
// dual-joining neighbour; alef, dal, reh, zain and waw never join the letter
// after them; lam + alef is one ligature.
const RtlCase kCases[] = {
    // seen initial, lam-alef final ligature (alef's slot filler removed), meem isolated.
    {"Salam", "سلام", U"\uFEE1\uFEFC\uFEB3"},
    // beh initial, alef final, zain isolated, farsi yeh isolated; the digits keep their order.
    {"DigitsKeepOrder", "بازی 12", U"12 \uFBFC\uFEAF\uFE8E\uFE91"},
    {"LamAlefIsolated", "لا", U"\uFEFB"},
    {"LamAlefFinal", "سلا", U"\uFEFC\uFEB3"},
    // peh initial, farsi yeh medial, reh final, waw isolated, zain isolated, farsi yeh isolated.
    {"PersianLetters", "پیروزی", U"\uFBFC\uFEAF\uFEED\uFEAE\uFBFF\uFB58"},
    {"LatinWordInside", "من AK47 دارم", U"\uFEE1\uFEAD\uFE8D\uFEA9 AK47 \uFEE6\uFEE3"},
    // Brackets are mirrored so they still enclose the text when drawn left to right.
    {"BracketsMirrored", "(سلام)", U"(\uFEE1\uFEFC\uFEB3)"},
    {"Empty", "", U""},
};

class RtlToDisplay : public ::testing::TestWithParam<RtlCase> {};

TEST_P(RtlToDisplay, GivesDisplayOrderPresentationForms) {
    const RtlCase& c = GetParam();
    EXPECT_EQ(toUtf32(rtlToDisplay(c.logical)), c.display);
}

INSTANTIATE_TEST_SUITE_P(Strings, RtlToDisplay, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtlToDisplayTest, NoFillerOrBidiMarkIsLeft) {
    // Lam-alef ligatures, explicit marks and an embedding around a Latin word.
    std::u32string out = toUtf32(rtlToDisplay("\u200Fسلام \u202Bالله\u202C لا\u200E"));
    for (char32_t cp : out) {
        EXPECT_NE(cp, 0xFEFFu);
        EXPECT_NE(cp, 0xFEFEu);
        EXPECT_FALSE(cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E));
    }
    EXPECT_NE(out.find(U'\uFEFB'), std::u32string::npos);
}

TEST(RtlToDisplayTest, LeftToRightTextIsUnchanged) {
    for (const char* s : {"Hello, world! 123", "AK47 (M4A1)", "中文 テスト", "  spaced  "}) {
        EXPECT_EQ(rtlToDisplay(s), s);
    }
}

TEST(RtlToDisplayTest, EachLineIsItsOwnParagraph) {
    EXPECT_EQ(toUtf32(rtlToDisplay("سلام\nhello\r\nلا")), U"\uFEE1\uFEFC\uFEB3\nhello\r\n\uFEFB");
    EXPECT_EQ(rtlToDisplay("\n\n"), "\n\n");
}

TEST(RtlToDisplayTest, InvalidUtf8BecomesReplacementCharacters) {
    // A stray continuation byte, a truncated sequence and an overlong slash.
    const std::string bad = std::string("لا") + "\x80" + "x\xE2\x82" + "\xC0\xAF";
    std::u32string out = toUtf32(rtlToDisplay(bad));
    EXPECT_EQ(std::count(out.begin(), out.end(), kReplacementChar), 5);
    EXPECT_NE(out.find(U'\uFEFB'), std::u32string::npos);
    EXPECT_EQ(rtlToDisplay("ab\xFF"), "ab\xEF\xBF\xBD");
}

TEST(RtlToDisplayTest, ContainsRtl) {
    EXPECT_TRUE(containsRtl("abc سلام"));
    EXPECT_TRUE(containsRtl("שלום"));
    EXPECT_FALSE(containsRtl("abc 123 中文"));
    EXPECT_FALSE(containsRtl(""));
}

}  // namespace
}  // namespace eng::text
