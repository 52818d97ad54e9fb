#pragma once
// Rich-text markup for labels: <b>, <i>, <color=#RRGGBB>, <color=#RRGGBBAA> and
// their closing tags. Tags are stripped into styled spans over the plain text;
// anything that is not a well-formed known tag stays in the text as written.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng::text {

struct TextStyle {
    bool bold = false;
    bool italic = false;  // drawn sheared by the renderer
    Color color = Color::white();
    bool operator==(const TextStyle&) const = default;
};

// Bytes [begin, end) of the plain text drawn with `style`.
struct StyledSpan {
    size_t begin = 0;
    size_t end = 0;
    TextStyle style;
};

// Plain text plus spans that cover it from start to end without gaps or overlap
// (an empty text has no span).
struct RichText {
    std::string text;
    std::vector<StyledSpan> spans;

    // The whole of `text` in one style.
    static RichText plain(std::string text, const TextStyle& style = {});
    // The style at byte `offset` (the last span's style past the end).
    TextStyle styleAt(size_t offset) const;
    // Bytes [begin, end) of this text with their spans, offsets rebased to 0.
    RichText slice(size_t begin, size_t end) const;
};

// Strips the tags from `markup`. A closing tag ends the innermost open tag of its
// kind; a closing tag with nothing open is dropped; tags still open at the end
// simply run to the end.
RichText parseRichText(const std::string& markup, const TextStyle& base = {});

}  // namespace eng::text
