// Draws a line of every script the game uses into a PNG so the shaping can be
// looked at: VS_TEXT_PREVIEW_PNG names the file (docs/images/text_scripts.png is
// made this way); without it the image goes to the temp folder.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/text/font_library.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/rtl_text.h"
#include "engine/text/text_shaper.h"

namespace eng::text {
namespace {

// A plain RGB image in memory, three bytes per pixel with the top row first, the layout the PNG
// writer is given at the end.
struct Canvas {
    int width, height;
    std::vector<uint8_t> rgb;
    // The cast widens the product before it is multiplied out, so it is not computed in int. Every
    // channel starts at 24, a dark grey that light text shows up on.
    Canvas(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 24) {}

    // Blends one atlas bitmap with its top-left at (x, y), image y down. Italic
    // glyphs lean right by a fifth of their height above the baseline.
    int blit(const GlyphAtlas& atlas, const AtlasGlyph& g, int x, int y, int baseline, const Color& c,
             bool italic) {
        // Counts pixels that were really painted, after clipping and with alpha above zero, so the
        // caller can tell a drawn line from a blank one.
        int ink = 0;
        for (int j = 0; j < g.rect.height; ++j) {
            const int py = y + j;
            // A row 20 pixels above the baseline moves 4 pixels right; rows below it give a
            // negative shift and move left.
            const int shear = italic ? (baseline - py) / 5 : 0;
            for (int i = 0; i < g.rect.width; ++i) {
                const int px = x + i + shear;
                // Bearings and the italic shift can put a pixel outside the image, so each one is
                // checked before the buffer is indexed.
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                const float a = atlas.pixel(g.rect.x + i, g.rect.y + j) / 255.0f * c.a;
                if (a <= 0) continue;
                ++ink;
                uint8_t* d = &rgb[(static_cast<size_t>(py) * width + px) * 3];
                const float src[3] = {c.r, c.g, c.b};
                // Blends over what is already there: colour channels run from 0 to 1 and are
                // scaled by 255, while the stored bytes already run to 255.
                for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] * (1 - a) + src[k] * 255 * a);
            }
        }
        return ink;
    }
};

TEST(TextPreviewTest, DrawsEveryScript) {
    FontLibrary& fonts = FontLibrary::shared();
    ASSERT_FALSE(fonts.empty());
    TextShaper shaper(fonts);
    GlyphAtlas atlas(fonts, 1024, 2048);

    // The Persian and Hebrew samples are put into display order first, because the shaper places
    // glyphs left to right in the order given.
    const std::vector<std::pair<std::string, RichText>> samples = {
        {"Latin",
         parseRichText("English: HeadShot <b>Bold</b> <i>italic</i> <color=#FFB020>gold 1250</color>")},
        {"French/German", RichText::plain("Français : Réessayer · Deutsch: Größe")},
        {"Cyrillic/Greek", RichText::plain("Русский: Убийства · Ελληνικά: Όπλο")},
        {"Chinese", RichText::plain("中文：开始游戏 排行榜 武器库")},
        {"Japanese/Korean", RichText::plain("日本語：ゲーム開始 · 한국어: 게임 시작")},
        {"Thai", RichText::plain("ไทย: เริ่มเกม")},
        {"Devanagari", RichText::plain("हिन्दी: खेल शुरू करें")},
        {"Persian", RichText::plain(rtlToDisplay("فارسی: بازی را شروع کنید ۱۲"))},
        {"Hebrew", RichText::plain(rtlToDisplay("עברית: התחל משחק"))},
    };
    const float size = 32;
    const int margin = 16;
    // Nine samples at 48 pixels each plus two margins make 464 pixels of height.
    Canvas canvas(900, margin * 2 + static_cast<int>(samples.size()) * 48);
    int baseline = margin + 34;
    for (const auto& [name, text] : samples) {
        ShapedLine line = shaper.shapeLine(text, size);
        int ink = 0;
        for (const ShapedGlyph& g : line.glyphs) {
            std::optional<AtlasGlyph> a = atlas.glyph(g.font, g.glyphId, size);
            ASSERT_TRUE(a.has_value()) << name;
            // A glyph with nothing to draw, such as a space, still has an atlas entry but an empty
            // rectangle.
            if (a->rect.empty()) continue;
            const int x = margin + static_cast<int>(std::lround(g.x)) + a->left;
            // Glyph offsets and the bitmap's top count upwards while image rows count downwards,
            // hence the subtractions.
            const int y = baseline - static_cast<int>(std::lround(g.y)) - a->top;
            ink += canvas.blit(atlas, *a, x, y, baseline, g.color, g.italic);
        }
        EXPECT_GT(ink, 200) << name << " drew almost nothing";
        // Glyph 0 is the font's missing-glyph box. It draws ink too, so the pixel count alone
        // would not notice it.
        for (const ShapedGlyph& g : line.glyphs) EXPECT_NE(g.glyphId, 0u) << name << " has a missing glyph";
        baseline += 48;
    }

    const char* env = std::getenv("VS_TEXT_PREVIEW_PNG");
    const std::string path =
        env && *env ? env : (std::filesystem::temp_directory_path() / "text_scripts.png").string();
    // A failure to create the folder is not checked here; it shows up when the PNG write returns
    // 0.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ASSERT_NE(
        stbi_write_png(path.c_str(), canvas.width, canvas.height, 3, canvas.rgb.data(), canvas.width * 3), 0)
        << path;
}

}  // namespace
}  // namespace eng::text
