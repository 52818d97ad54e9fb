/*
 * Turns simple markup into plain text with styled spans, and offers lookups and slices on the
 * result. The parser collects text until it meets a valid tag, writes it out in the style in
 * force, then applies the tag. Spans stay sorted, gapless and non-empty, which styleAt() and
 * slice() rely on.
 */
#include "engine/text/rich_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace eng::text {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> parseHexColor(const std::string& s) {
    // The length check keeps s[i + 1] in range and the channel index below 4.
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    // Alpha stays 1 for the short form: "#FF8000" gives 1, 128/255, 0 and 1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

enum class TagKind { Bold, Italic, Colour };

struct Tag {
    TagKind kind = TagKind::Bold;
    bool closing = false;
    Color color;
};

// Reads the tag that starts at markup[i] == '<'; sets `len` to its length.
std::optional<Tag> readTag(const std::string& markup, size_t i, size_t& len) {
    // The body runs to the first '>', whatever lies between. In "a < b <i>x" the first '<' yields
    // the unknown body " b <i" and is kept as text; the scan moves on one character and still
    // finds the italic tag.
    size_t close = markup.find('>', i + 1);
    if (close == std::string::npos) return std::nullopt;
    std::string body = markup.substr(i + 1, close - i - 1);
    len = close - i + 1;
    Tag tag;
    if (!body.empty() && body[0] == '/') {
        tag.closing = true;
        body.erase(0, 1);
    }
    // Matching is exact, so upper case or extra spaces leave the tag in the text.
    if (body == "b") {
        tag.kind = TagKind::Bold;
    } else if (body == "i") {
        tag.kind = TagKind::Italic;
    } else if (tag.closing && body == "color") {
        tag.kind = TagKind::Colour;
    } else if (!tag.closing && body.rfind("color=", 0) == 0) {
        std::optional<Color> c = parseHexColor(body.substr(6));
        if (!c) return std::nullopt;
        tag.kind = TagKind::Colour;
        tag.color = *c;
    } else {
        return std::nullopt;
    }
    return tag;
}

}  // namespace

RichText RichText::plain(std::string text, const TextStyle& style) {
    RichText r;
    r.text = std::move(text);
    if (!r.text.empty()) r.spans.push_back({0, r.text.size(), style});
    return r;
}

TextStyle RichText::styleAt(size_t offset) const {
    if (spans.empty()) return {};
    // Finds the first span ending after offset, so with spans [0, 3) and [3, 6) offset 3 belongs
    // to the second.
    auto it = std::upper_bound(spans.begin(), spans.end(), offset,
                               [](size_t off, const StyledSpan& s) { return off < s.end; });
    return it == spans.end() ? spans.back().style : it->style;
}

RichText RichText::slice(size_t begin, size_t end) const {
    RichText r;
    end = std::min(end, text.size());
    if (begin >= end) return r;
    r.text = text.substr(begin, end - begin);
    for (const StyledSpan& s : spans) {
        // Clips the span to the slice and skips it if nothing remains. With spans [0, 5) and [5,
        // 11), slice(3, 8) gives [0, 2) and [2, 5). Offsets are bytes, so callers must cut at
        // character boundaries.
        size_t b = std::max(s.begin, begin), e = std::min(s.end, end);
        if (b < e) r.spans.push_back({b - begin, e - begin, s.style});
    }
    return r;
}

RichText parseRichText(const std::string& markup, const TextStyle& base) {
    RichText out;
    int boldDepth = 0, italicDepth = 0;
    // Bold and italic need just a depth, but a closing colour tag must restore the enclosing
    // colour, hence a stack.
    std::vector<Color> colours;
    auto current = [&] {
        TextStyle s = base;
        // Tags can add boldness to the base style but not remove it.
        s.bold = base.bold || boldDepth > 0;
        s.italic = base.italic || italicDepth > 0;
        if (!colours.empty()) s.color = colours.back();
        return s;
    };
    auto append = [&](const std::string& piece) {
        if (piece.empty()) return;
        TextStyle s = current();
        size_t b = out.text.size();
        out.text += piece;
        // Merging equal neighbours means "a<b></b>b" ends up as one span.
        if (!out.spans.empty() && out.spans.back().style == s) {
            out.spans.back().end = out.text.size();
        } else {
            out.spans.push_back({b, out.text.size(), s});
        }
    };
    std::string pending;
    size_t i = 0;
    while (i < markup.size()) {
        size_t len = 0;
        std::optional<Tag> tag;
        if (markup[i] == '<') tag = readTag(markup, i, len);
        if (!tag) {
            pending.push_back(markup[i]);
            ++i;
            continue;
        }
        // The collected text must go out before the tag takes effect, or it would get the new
        // style.
        append(pending);
        pending.clear();
        i += len;
        switch (tag->kind) {
            case TagKind::Bold:
                // Clamping at zero keeps a stray closing tag from cancelling a later opening one.
                boldDepth = std::max(0, boldDepth + (tag->closing ? -1 : 1));
                break;
            case TagKind::Italic:
                italicDepth = std::max(0, italicDepth + (tag->closing ? -1 : 1));
                break;
            case TagKind::Colour:
                if (!tag->closing) {
                    colours.push_back(tag->color);
                } else if (!colours.empty()) {
                    colours.pop_back();
                }
                break;
        }
    }
    append(pending);
    return out;
}

}  // namespace eng::text
