#pragma once
// A label: a string drawn in the object's rectangle with one of nine
// alignments. The string is laid out left to right exactly in the order given
// (never reordered): right-to-left text must already be in display order (see
// eng::text::rtlToDisplay). Rich-text tags <b>, <i> and <color=#RRGGBB[AA]> are
// honoured when supportRichText is set.
//
// Overflow: horizontally the text wraps at the rectangle's width (Wrap) or runs
// on (Overflow); vertically lines that do not fit are dropped (Truncate; the
// first line always stays) or drawn beyond the rectangle (Overflow). bestFit picks the largest font size in
// [bestFitMinSize, bestFitMaxSize] that fits the rectangle.
#include <string>

#include "engine/text/text_shaper.h"
#include "engine/ui/graphic.h"

namespace eng {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
    VS_COMPONENT(Text)

  public:
    enum class FontStyle { Normal, Bold, Italic, BoldItalic };
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    const std::string& text() const { return text_; }
    void setText(std::string s) { text_ = std::move(s); }

    int fontSize() const { return fontSize_; }
    // Kept within [1, 512].
    void setFontSize(int size);

    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    bool supportRichText = true;
    bool bestFit = false;
    int bestFitMinSize = 10;
    int bestFitMaxSize = 40;
    float lineSpacing = 1.0f;

    // Width of the text on one line (no wrapping) and height of it wrapped at the
    // current width, in canvas units.
    float preferredWidth();
    float preferredHeight();
    Vector2 preferredSize() override { return {preferredWidth(), preferredHeight()}; }
    // The font size used when drawing (bestFit applied).
    int resolvedFontSize();

    // Lines as drawn: laid out in the rectangle with alignment and overflow applied.
    struct Layout {
        text::Paragraph paragraph;
        size_t visibleLines = 0;
        float fontSize = 0;
        Vector2 origin;  // local position of the paragraph's top-left corner
    };
    // `rect` is the rectangle when the caller knows it.
    Layout layout(const Rect* rect = nullptr);

    void populateMesh(UiMesh& mesh, const UiMeshContext& ctx) override;
    void inspect(Inspector& in) override;

  private:
    text::RichText richText() const;
    text::Paragraph paragraphAt(float size, float maxWidth) const;
    bool fits(float size, const Rect& r) const;
    int fontSizeFor(const Rect& r) const;

    std::string text_;
    int fontSize_ = 14;
};

}  // namespace eng
