/*
 * Finds the byte positions where a line may wrap. The text is decoded once and scanned left to
 * right: a run of spaces yields one break that skips the run, and a pair of neighbouring
 * characters with at least one CJK member yields a break of zero width unless punctuation or a
 * combining mark forbids it.
 */
#include "engine/text/line_breaks.h"

#include <algorithm>
#include <array>

#include "engine/text/utf8.h"

namespace eng::text {

namespace {

// Closing punctuation, small kana and the like that must not start a line.
bool noBreakBefore(char32_t cp) {
    static constexpr std::array<char32_t, 48> kChars = {
        U'!',  U'%',  U')',  U',',  U'.',  U':',  U';',  U'?',  U']',  U'}',  U'、', U'。',
        U'，', U'．', U'：', U'；', U'！', U'？', U'）', U'」', U'』', U'】', U'〕', U'〉',
        U'》', U'ー', U'々', U'…',  U'‥',  U'〜', U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ',
        U'ゃ', U'ゅ', U'ょ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ'};
    return std::find(kChars.begin(), kChars.end(), cp) != kChars.end();
}

// Opening punctuation that must not end a line.
bool noBreakAfter(char32_t cp) {
    static constexpr std::array<char32_t, 12> kChars = {U'(',  U'[',  U'{',  U'（', U'「', U'『',
                                                        U'【', U'〔', U'〈', U'《', U'“',  U'‘'};
    return std::find(kChars.begin(), kChars.end(), cp) != kChars.end();
}

// Covers combining accents, kana voicing marks, variation selectors and the zero-width joiner. The
// voicing marks lie inside the CJK range below, so without this test a break could split them from
// their kana.
bool isCombining(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x3099 && cp <= 0x309A) ||
           (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x200D;
}

}  // namespace

// The no-break space U+00A0 is left out, so it does not allow a wrap.
bool isBreakingSpace(char32_t cp) {
    return cp == U' ' || cp == U'\t' || cp == 0x3000;
}

// U+3000 is left out because it counts as a space, and Hangul syllables lie outside the ranges, so
// they wrap at spaces.
bool isCjkIdeographic(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x2FFF) ||  // radicals
           (cp >= 0x3001 && cp <= 0x30FF) ||  // CJK punctuation, kana
           (cp >= 0x3100 && cp <= 0x9FFF) ||  // bopomofo … unified ideographs
           (cp >= 0xF900 && cp <= 0xFAFF) ||  // compatibility ideographs
           (cp >= 0xFF00 && cp <= 0xFF60) ||  // full-width forms
           (cp >= 0x20000 && cp <= 0x3FFFF);  // supplementary ideographs
}

std::vector<LineBreak> findLineBreaks(std::string_view text) {
    std::vector<LineBreak> out;
    const std::vector<DecodedChar> chars = decodeUtf8(text);
    size_t i = 0;
    while (i < chars.size()) {
        if (isBreakingSpace(chars[i].cp)) {
            size_t j = i;
            while (j < chars.size() && isBreakingSpace(chars[j].cp)) ++j;
            // Leading spaces give no break. In "ab  cd" the run gives {2, 4}, and trailing spaces
            // give a break whose next start is the text's end.
            if (i > 0) {
                size_t next = j < chars.size() ? chars[j].offset : text.size();
                out.push_back({chars[i].offset, next});
            }
            i = j;
            continue;
        }
        // After a space the run's own break already covers this position.
        if (i > 0 && !isBreakingSpace(chars[i - 1].cp)) {
            char32_t prev = chars[i - 1].cp, cur = chars[i].cp;
            if ((isCjkIdeographic(prev) || isCjkIdeographic(cur)) && !noBreakBefore(cur) &&
                !noBreakAfter(prev) && !isCombining(cur)) {
                // Nothing is dropped here, so both offsets are equal: two three-byte ideographs
                // give {3, 3}.
                out.push_back({chars[i].offset, chars[i].offset});
            }
        }
        ++i;
    }
    return out;
}

}  // namespace eng::text
