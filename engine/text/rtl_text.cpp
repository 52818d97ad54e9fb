/*
 * Rewrites right-to-left text into the order and letter shapes a left-to-right renderer needs,
 * using FriBidi. Text is split at newlines, and each line with a right-to-left letter passes
 * through level resolution, Arabic joining, shaping and reordering. If level resolution or
 * reordering fails, the line is returned as given.
 */
#include "engine/text/rtl_text.h"

#include <fribidi.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/text/utf8.h"

namespace eng::text {

namespace {

constexpr FriBidiFlags kFlags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;

// The letter test excludes explicit controls such as U+202B, which also carry the right-to-left
// bit.
bool isStrongRtl(FriBidiCharType t) {
    return FRIBIDI_IS_LETTER(t) && FRIBIDI_IS_RTL(t);
}

// Characters that only steer the bidi algorithm or fill a ligature's second slot:
// a left-to-right renderer must not see them.
bool isDropped(char32_t cp) {
    return cp == 0xFEFF || cp == 0x200E || cp == 0x200F || cp == 0x061C || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

std::u32string displayLine(const std::u32string& logical) {
    const auto n = static_cast<FriBidiStrIndex>(logical.size());
    std::vector<FriBidiCharType> types(logical.size());
    // Relies on FriBidiChar and char32_t both being 32 bits wide.
    const FriBidiChar* str = reinterpret_cast<const FriBidiChar*>(logical.data());
    fribidi_get_bidi_types(str, n, types.data());
    bool rtl = false;
    for (FriBidiCharType t : types) rtl = rtl || isStrongRtl(t);
    if (!rtl) return logical;

    std::vector<FriBidiBracketType> brackets(logical.size());
    fribidi_get_bracket_types(str, n, types.data(), brackets.data());
    std::vector<FriBidiLevel> levels(logical.size());
    // The paragraph direction is fixed rather than detected, so a line that begins with a Latin
    // word is still laid out from the right.
    FriBidiParType base = FRIBIDI_PAR_RTL;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0) {
        log::warning("text: right-to-left layout failed; showing the text as given");
        return logical;
    }
    std::vector<FriBidiArabicProp> joining(logical.size());
    fribidi_get_joining_types(str, n, joining.data());
    fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
    // Shaping and reordering work on a copy, so the fallback below can still return the logical
    // text. Shaping comes first because joining depends on logical neighbours.
    std::vector<FriBidiChar> visual(str, str + n);
    fribidi_shape(kFlags, levels.data(), n, joining.data(), visual.data());
    if (fribidi_reorder_line(kFlags, types.data(), n, 0, base, levels.data(), visual.data(), nullptr) == 0) {
        log::warning("text: right-to-left reordering failed; showing the text as given");
        return logical;
    }
    std::u32string out;
    out.reserve(visual.size());
    // Removal waits until now because types, levels and joining are indexed by the original
    // positions.
    for (FriBidiChar c : visual) {
        if (!isDropped(c)) out.push_back(c);
    }
    return out;
}

}  // namespace

bool containsRtl(const std::string& utf8) {
    for (char32_t cp : toUtf32(utf8)) {
        if (isStrongRtl(fribidi_get_bidi_type(cp))) return true;
    }
    return false;
}

std::string rtlToDisplay(const std::string& logicalUtf8) {
    std::string out;
    out.reserve(logicalUtf8.size());
    size_t start = 0;
    while (true) {
        size_t nl = logicalUtf8.find('\n', start);
        std::string_view line(logicalUtf8.data() + start,
                              (nl == std::string::npos ? logicalUtf8.size() : nl) - start);
        // A carriage return is set aside and put back, or reordering could move it away from the
        // line's end.
        bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        out += toUtf8(displayLine(toUtf32(line)));
        if (cr) out.push_back('\r');
        // Breaking after the last piece rather than at the text's end keeps a trailing newline.
        if (nl == std::string::npos) break;
        out.push_back('\n');
        start = nl + 1;
    }
    return out;
}

}  // namespace eng::text
