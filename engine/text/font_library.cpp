/*
 * Keeps a growing list of font faces, each opened at once with HarfBuzz for lookups and shaping,
 * and with FreeType only when first asked for. addFont() appends a face and enters its index in a
 * fallback chain; loadNotoFonts() feeds it from a built-in table. That index is the handle the
 * other methods take, and since faces are not removed it stays valid as long as the library.
 * Lookups walk a chain from the front, so the order of adding decides which font wins.
 */
#include "engine/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace eng::text {

namespace {

struct NotoFace {
    const char* file;
    int faceIndex;
};

// One entry per script; the first file found of each entry is used. NotoSansCJK
// is a collection whose face 2 is simplified Chinese.
struct NotoEntry {
    // Names the entry in warnings and marks the optional one. It does not limit which characters
    // the font serves; that depends on the glyphs it holds.
    const char* script;
    std::vector<NotoFace> regular;
    std::vector<NotoFace> bold;
};

// Table order becomes chain order: a digit held by both the Latin and the CJK face comes from the
// Latin one, and the Naskh face serves only what the faces before it lack.
const std::vector<NotoEntry>& notoEntries() {
    static const std::vector<NotoEntry> entries = {
        {"Latin", {{"NotoSans-Regular.ttf", 0}}, {{"NotoSans-Bold.ttf", 0}}},
        {"Arabic", {{"NotoSansArabic-Regular.ttf", 0}}, {{"NotoSansArabic-Bold.ttf", 0}}},
        {"Arabic (Naskh)", {{"NotoNaskhArabic-Regular.ttf", 0}}, {{"NotoNaskhArabic-Bold.ttf", 0}}},
        {"Hebrew", {{"NotoSansHebrew-Regular.ttf", 0}}, {{"NotoSansHebrew-Bold.ttf", 0}}},
        {"Thai", {{"NotoSansThai-Regular.ttf", 0}}, {{"NotoSansThai-Bold.ttf", 0}}},
        {"Devanagari", {{"NotoSansDevanagari-Regular.ttf", 0}}, {{"NotoSansDevanagari-Bold.ttf", 0}}},
        {"CJK", {{"NotoSansCJK-Regular.ttc", 2}}, {{"NotoSansCJK-Bold.ttc", 2}}},
    };
    return entries;
}

// Hebrew ships in a separate package; its absence is not worth a warning.
bool isOptional(const NotoEntry& e) {
    // Compared as a string because script is a char pointer, and == on two pointers would compare
    // addresses.
    return std::string(e.script) == "Hebrew";
}

std::string findFile(const std::vector<std::string>& dirs, const std::string& file) {
    // With an error code, a missing or unreadable folder counts as not found instead of throwing.
    // Earlier folders win.
    std::error_code ec;
    for (const std::string& d : dirs) {
        std::filesystem::path p = std::filesystem::path(d) / file;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

}  // namespace

struct FontLibrary::Impl {
    // Has no destructor: ~Impl releases the handles. Faces can therefore be moved or copied as the
    // vector grows without freeing anything.
    struct Face {
        std::string path;
        int faceIndex = 0;
        bool bold = false;
        hb_face_t* hbFace = nullptr;
        hb_font_t* hbFont = nullptr;
        float upem = 1000;
        FontMetrics metrics;
        FT_Face ft = nullptr;
        // Remembers a failed open, so it is tried and logged once rather than at each request.
        bool ftFailed = false;
    };
    std::vector<Face> faces;
    // The chains hold indices into faces, not pointers, which would dangle when the vector
    // reallocates.
    std::vector<int> regularChain;
    std::vector<int> boldFaces;
    std::vector<int> boldChain;  // boldFaces + regularChain
    FT_Library ftLib = nullptr;
    bool ftLibFailed = false;

    ~Impl() {
        for (Face& f : faces) {
            // FreeType faces must go before their library, because FT_Done_FreeType discards the
            // faces it still has and would leave these pointers dangling.
            if (f.ft) FT_Done_Face(f.ft);
            hb_font_destroy(f.hbFont);
            hb_face_destroy(f.hbFace);
        }
        if (ftLib) FT_Done_FreeType(ftLib);
    }

    // Rebuilt whole because a new bold face belongs ahead of the regular ones: bold {1} and
    // regular {0, 2} give {1, 0, 2}.
    void rebuildBoldChain() {
        boldChain = boldFaces;
        boldChain.insert(boldChain.end(), regularChain.begin(), regularChain.end());
    }

    // Turns an invalid index, -1 included, into null. The pointer lasts only until the next
    // addFont(), which may move the faces.
    const Face* face(int font) const {
        return font >= 0 && font < static_cast<int>(faces.size()) ? &faces[font] : nullptr;
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

FontLibrary& FontLibrary::shared() {
    // The object is never deleted, so it can still be used while other statics are being
    // destroyed. The static initialiser runs once even if several threads arrive together.
    static FontLibrary* lib = [] {
        auto* l = new FontLibrary();
        l->loadNotoFonts();
        return l;
    }();
    return *lib;
}

std::vector<std::string> FontLibrary::defaultSearchDirs() {
    return {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"};
}

int FontLibrary::loadNotoFonts(const std::vector<std::string>& dirs) {
    int added = 0;
    auto addFirstFound = [&](const NotoEntry& e, const std::vector<NotoFace>& candidates, bool bold) {
        for (const NotoFace& c : candidates) {
            std::string path = findFile(dirs, c.file);
            if (path.empty()) continue;
            // A file that exists but is rejected by addFont() counts as missing, and the next
            // candidate is tried.
            if (addFont(path, c.faceIndex, bold) >= 0) {
                ++added;
                return;
            }
        }
        if (!isOptional(e)) {
            log::warning("text: no ", bold ? "bold " : "", e.script, " font found (looked for ",
                         candidates.front().file, "); falling back to the next font");
        }
    };
    // Regular and bold alternate, so in an empty library with every file present Latin gets
    // indices 0 and 1, and Arabic 2 and 3.
    for (const NotoEntry& e : notoEntries()) {
        addFirstFound(e, e.regular, false);
        addFirstFound(e, e.bold, true);
    }
    if (empty()) log::error("text: no font found; text will measure as empty and draw nothing");
    return added;
}

// Each failure returns before anything is stored, leaving the list and chains as they were.
// Duplicates are not detected: the same face added twice gets two indices.
int FontLibrary::addFont(const std::string& path, int faceIndex, bool bold) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) {
        log::error("text: cannot read font file ", path);
        return -1;
    }
    if (faceIndex < 0 || static_cast<unsigned>(faceIndex) >= hb_face_count(blob)) {
        log::error("text: font file ", path, " has no face ", faceIndex);
        hb_blob_destroy(blob);
        return -1;
    }
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(faceIndex));
    // The face keeps its own reference to the blob, so this one can be dropped.
    hb_blob_destroy(blob);
    // hb_face_create does not return null for unusable data, so the glyph count is the test.
    if (hb_face_get_glyph_count(face) == 0) {
        log::error("text: font file ", path, " holds no glyphs");
        hb_face_destroy(face);
        return -1;
    }
    Impl::Face f;
    f.path = path;
    f.faceIndex = faceIndex;
    f.bold = bold;
    f.hbFace = face;
    f.hbFont = hb_font_create(face);
    unsigned upem = hb_face_get_upem(face);
    // The scale and the metrics below depend on this value; zero would make them divide by zero.
    f.upem = upem > 0 ? static_cast<float>(upem) : 1000.0f;
    hb_font_set_scale(f.hbFont, static_cast<int>(f.upem), static_cast<int>(f.upem));
    hb_font_extents_t ext{};
    if (hb_font_get_h_extents(f.hbFont, &ext)) {
        f.metrics.ascent = static_cast<float>(ext.ascender) / f.upem;
        // HarfBuzz gives the descender as a negative number below the baseline: -293 at 1000 units
        // per em is stored as 0.293.
        f.metrics.descent = static_cast<float>(-ext.descender) / f.upem;
        f.metrics.lineGap = static_cast<float>(ext.line_gap) / f.upem;
    } else {
        f.metrics = {0.8f, 0.2f, 0.0f};
    }
    // The size before push_back is the slot the new face will take.
    int index = static_cast<int>(impl_->faces.size());
    impl_->faces.push_back(std::move(f));
    (bold ? impl_->boldFaces : impl_->regularChain).push_back(index);
    impl_->rebuildBoldChain();
    return index;
}

int FontLibrary::fontCount() const {
    return static_cast<int>(impl_->faces.size());
}

std::string FontLibrary::fontName(int font) const {
    const Impl::Face* f = impl_->face(font);
    if (!f) return {};
    std::string name = std::filesystem::path(f->path).filename().string();
    if (f->faceIndex != 0) name += "#" + std::to_string(f->faceIndex);
    return name;
}

const std::vector<int>& FontLibrary::chain(bool bold) const {
    return bold ? impl_->boldChain : impl_->regularChain;
}

int FontLibrary::primaryFont(bool bold) const {
    const std::vector<int>& c = chain(bold);
    return c.empty() ? -1 : c.front();
}

int FontLibrary::fontFor(char32_t cp, bool bold) const {
    for (int font : chain(bold)) {
        if (hasGlyph(font, cp)) return font;
    }
    return -1;
}

uint32_t FontLibrary::glyphIndex(int font, char32_t cp) const {
    const Impl::Face* f = impl_->face(font);
    if (!f) return 0;
    hb_codepoint_t gid = 0;
    // Glyph 0 is the font's missing-glyph shape, so a lookup that fails and one that yields 0 both
    // mean "no glyph", which hasGlyph() relies on.
    return hb_font_get_nominal_glyph(f->hbFont, cp, &gid) ? gid : 0;
}

FontMetrics FontLibrary::metrics(int font) const {
    const Impl::Face* f = impl_->face(font);
    return f ? f->metrics : FontMetrics{};
}

// The library keeps ownership; callers must not destroy the handle.
hb_font_t* FontLibrary::hbFont(int font) const {
    const Impl::Face* f = impl_->face(font);
    return f ? f->hbFont : nullptr;
}

float FontLibrary::unitsPerEm(int font) const {
    const Impl::Face* f = impl_->face(font);
    // Nonzero even for an invalid index, so it can be used as a divisor.
    return f ? f->upem : 1000.0f;
}

FT_FaceRec_* FontLibrary::ftFace(int font) {
    if (font < 0 || font >= fontCount()) return nullptr;
    Impl::Face& f = impl_->faces[font];
    // Answers from the earlier result: the open face, or null after a failure.
    if (f.ft || f.ftFailed) return f.ft;
    if (!impl_->ftLib && !impl_->ftLibFailed) {
        if (FT_Init_FreeType(&impl_->ftLib) != 0) {
            impl_->ftLib = nullptr;
            impl_->ftLibFailed = true;
            log::error("text: FreeType failed to start; glyphs cannot be drawn");
        }
    }
    if (!impl_->ftLib) return nullptr;
    // Opens the file again by its path, so it must still be there at the first request, which may
    // come long after addFont().
    if (FT_New_Face(impl_->ftLib, f.path.c_str(), f.faceIndex, &f.ft) != 0) {
        f.ft = nullptr;
        f.ftFailed = true;
        log::error("text: FreeType cannot open ", fontName(font));
    }
    return f.ft;
}

}  // namespace eng::text
