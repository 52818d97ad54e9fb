/*
 * Turns UTF-8 bytes into code points and back, putting U+FFFD in place of whatever cannot be
 * represented. Decoding tries one sequence at a time and, on failure, steps a single byte forward,
 * so it resynchronises at the next valid lead byte. Encoding goes through appendUtf8 for each code
 * point. The functions share no state.
 */
#include "engine/text/utf8.h"

namespace eng::text {

namespace {

// Decodes one sequence at s[i]; returns its length, or 0 when it is malformed.
uint32_t decodeOne(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    uint32_t len = 0;
    // Smallest code point that needs this many bytes; a smaller result is an overlong form and is
    // rejected below.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        // A stray continuation byte (0x80 to 0xBF) or a lead byte from 0xF8 up.
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (uint32_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::vector<DecodedChar> decodeUtf8(std::string_view s) {
    std::vector<DecodedChar> out;
    // A character takes at least one byte, so this is enough for any input.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        uint32_t len = decodeOne(s, i, cp);
        // decodeOne may leave a partial value in cp, so it is overwritten. The overlong pair C0 80
        // yields two replacements, at offsets i and i + 1.
        if (len == 0) {
            cp = kReplacementChar;
            len = 1;
        }
        out.push_back({cp, static_cast<uint32_t>(i), len});
        i += len;
    }
    return out;
}

std::u32string toUtf32(std::string_view s) {
    std::u32string out;
    for (const DecodedChar& c : decodeUtf8(s)) out.push_back(c.cp);
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values past U+10FFFF have no UTF-8 form; replacing them keeps the output
    // decodable.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string toUtf8(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) appendUtf8(out, cp);
    return out;
}

}  // namespace eng::text
