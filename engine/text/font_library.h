#pragma once
// The fonts text is drawn with: a list of font faces (file + face index) and two
// fallback chains, regular and bold. A code point is drawn with the first face of
// its chain that has a glyph for it. The standard set is Debian's Noto fonts:
// Latin/Greek/Cyrillic, Arabic, Hebrew, Thai, Devanagari and simplified Chinese.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct hb_font_t;
struct FT_FaceRec_;

namespace eng::text {

// Vertical metrics in em units (multiply by the pixel size); descent is positive.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float lineGap = 0;
};

class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The process-wide library with the Noto fonts, loaded on first use.
    static FontLibrary& shared();

    // Debian's Noto folders (fonts-noto-core, fonts-noto-cjk).
    static std::vector<std::string> defaultSearchDirs();

    // Adds the standard Noto faces found in `dirs` to both chains. Each face that
    // is not found is logged once; with no face at all an error is logged and text
    // measures as empty. Returns the number of faces added.
    int loadNotoFonts(const std::vector<std::string>& dirs = defaultSearchDirs());

    // Appends one face to the regular or the bold chain. Returns its font index,
    // or -1 (logged) when the file cannot be read or holds no such face.
    int addFont(const std::string& path, int faceIndex = 0, bool bold = false);

    int fontCount() const;
    bool empty() const { return fontCount() == 0; }
    // File name and face index, e.g. "NotoSansCJK-Regular.ttc#2".
    std::string fontName(int font) const;

    // The faces tried in order. The bold chain is the bold faces followed by the
    // regular chain, so a glyph missing from every bold face still shows.
    const std::vector<int>& chain(bool bold) const;
    // First face of the chain, or -1 when there is none.
    int primaryFont(bool bold) const;
    // First face of the chain with a glyph for `cp`, or -1 when none has one.
    int fontFor(char32_t cp, bool bold) const;
    // Glyph id of `cp` in `font`, 0 when it has none (or the index is invalid).
    uint32_t glyphIndex(int font, char32_t cp) const;
    bool hasGlyph(int font, char32_t cp) const { return glyphIndex(font, cp) != 0; }
    FontMetrics metrics(int font) const;

    // Back-end handles for the shaper and the glyph atlas. The HarfBuzz font works
    // in font units (scale = units per em); the FreeType face is opened on first
    // use. Both are null for an invalid index (the FreeType face also on failure).
    hb_font_t* hbFont(int font) const;
    float unitsPerEm(int font) const;
    FT_FaceRec_* ftFace(int font);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::text
