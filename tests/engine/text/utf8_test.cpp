/*
 * Checks conversion between UTF-8 and UTF-32 in both directions. Valid text must survive the round
 * trip, and invalid input must turn into U+FFFD rather than fail or be dropped.
 */
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

namespace eng::text {
namespace {

TEST(Utf8Test, RoundTripsEveryLength) {
    const std::u32string cps = U"a\u00E9\u4E2D\U0001F600";
    const std::string s = toUtf8(cps);
    // One character for each encoded length, from one byte to four.
    EXPECT_EQ(s.size(), 1u + 2 + 3 + 4);
    EXPECT_EQ(toUtf32(s), cps);
    std::vector<DecodedChar> d = decodeUtf8(s);
    ASSERT_EQ(d.size(), 4u);
    // Offsets count bytes: the third character starts after 1 + 2 of them.
    EXPECT_EQ(d[2].offset, 3u);
    EXPECT_EQ(d[3].length, 4u);
}

TEST(Utf8Test, MalformedBytesBecomeOneReplacementEach) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    const Case cases[] = {
        {"\x80", U"\uFFFD"},                                // lone continuation
        {"\xE4\xB8", U"\uFFFD\uFFFD"},                      // truncated at the end
        {"\xE4x", U"\uFFFDx"},                              // truncated before a letter
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xFF", U"\uFFFD"},
    };
    // PrintToString escapes the raw bytes, so a failure message stays readable.
    for (const Case& c : cases) EXPECT_EQ(toUtf32(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Utf8Test, EncodingInvalidCodePointsGivesReplacement) {
    // A surrogate and a value just above U+10FFFF have no valid UTF-8 form; both encode as U+FFFD.
    EXPECT_EQ(toUtf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
    EXPECT_EQ(toUtf8(std::u32string(1, char32_t{0x110000})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace eng::text
