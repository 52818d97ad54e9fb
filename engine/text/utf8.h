#pragma once
// UTF-8 decoding and encoding that never fails: every byte that does not start a
// well-formed sequence decodes as U+FFFD.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::text {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct DecodedChar {
    char32_t cp = 0;
    uint32_t offset = 0;  // byte offset of the sequence in the source
    uint32_t length = 0;  // bytes of the sequence (1 for a replaced byte)
};

// Decodes `s`; overlong forms, surrogates and values above U+10FFFF become U+FFFD,
// one per offending byte.
std::vector<DecodedChar> decodeUtf8(std::string_view s);
// Code points only.
std::u32string toUtf32(std::string_view s);

void appendUtf8(std::string& out, char32_t cp);
std::string toUtf8(std::u32string_view cps);

}  // namespace eng::text
