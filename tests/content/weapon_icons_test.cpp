// Weapon icons drawn from the weapons' own models.
#include <gtest/gtest.h>

#include <map>

#include "content/weapons/weapon_icons.h"
#include "content/weapons/weapon_order.h"
#include "engine/core/resources.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_texture.h"

namespace {

using namespace content::weapons;

// Mean opacity from 0 to 1: a picture half at 255 and half at 0 gives 0.5. The list must not be
// empty, as the sum is divided by its size.
double coverage(const std::vector<uint8_t>& s) {
    double sum = 0;
    for (uint8_t v : s) sum += v / 255.0;
    return sum / static_cast<double>(s.size());
}

TEST(WeaponIcons, EverySilhouetteFitsItsIconWithAMargin) {
    for (const WeaponDef& w : weaponOrder()) {
        if (w.model == Model::Hands) continue;
        SCOPED_TRACE(w.name);
        std::vector<uint8_t> s = silhouette(w);
        // Checked before anything else, because the loops below index up to the last pixel without
        // bounds checks.
        ASSERT_EQ(s.size(), static_cast<size_t>(kIconWidth * kIconHeight));
        const double c = coverage(s);
        EXPECT_GT(c, 0.04) << "a visible shape";
        EXPECT_LT(c, 0.75) << "a silhouette, not a block";
        // Pixels are stored row by row, so (x, y) is at y * kIconWidth + x. A non-zero pixel on
        // the border means the shape touches the edge and may be cut off.
        for (int x = 0; x < kIconWidth; ++x) {
            EXPECT_EQ(s[x], 0) << "top row, x " << x;
            EXPECT_EQ(s[(kIconHeight - 1) * kIconWidth + x], 0) << "bottom row, x " << x;
        }
        for (int y = 0; y < kIconHeight; ++y) {
            EXPECT_EQ(s[y * kIconWidth], 0) << "left column, y " << y;
            EXPECT_EQ(s[y * kIconWidth + kIconWidth - 1], 0) << "right column, y " << y;
        }
    }
}

TEST(WeaponIcons, DifferentKindsOfWeaponLookDifferent) {
    // One weapon of each model kind: no two kinds may share an icon.
    std::map<Model, std::vector<uint8_t>> byModel;
    // emplace keeps the first weapon of a model; later ones with the same model are ignored.
    for (const WeaponDef& w : weaponOrder())
        if (w.model != Model::Hands) byModel.emplace(w.model, silhouette(w));
    ASSERT_GT(byModel.size(), 15u);
    // Starting b just after a compares each pair once and never an icon with itself.
    for (auto a = byModel.begin(); a != byModel.end(); ++a)
        for (auto b = std::next(a); b != byModel.end(); ++b) {
            // Pixels are reduced to solid or clear at the halfway value, so slightly different
            // edge smoothing does not count. More than one pixel in 50, or 2 percent, has to
            // differ.
            int differ = 0;
            for (size_t i = 0; i < a->second.size(); ++i)
                if ((a->second[i] > 127) != (b->second[i] > 127)) ++differ;
            EXPECT_GT(differ, kIconWidth * kIconHeight / 50)
                << "models " << static_cast<int>(a->first) << " and " << static_cast<int>(b->first);
        }
}

// Silhouettes drawn ahead on a worker are the ones the icons show.
TEST(WeaponIcons, IconsDrawnAheadShowTheirOwnWeapons) {
    drawIconsAhead();
    drawIconsAhead();  // once is enough
    registerWeaponIcons();
    for (int slot : {kStartingSlot, kSlots - 1}) {
        const WeaponDef* w = weaponDef(slot);
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->name);
        eng::SpritePtr s = eng::Resources::load<eng::Sprite>(weaponIconPath(slot));
        ASSERT_TRUE(s && s->valid());
        // Drawn afresh here, so the picture prepared ahead is compared with an independent result.
        const std::vector<uint8_t> want = silhouette(*w);
        const eng::UiTexture* atlas = eng::UiTextures::get(s->texture);
        ASSERT_NE(atlas, nullptr);
        const auto& px = atlas->pixels();
        // The sprite is a rectangle inside a larger sheet; its corner is the offset added to every
        // icon pixel. The sheet has four bytes per pixel, and the + 3 below picks the fourth, the
        // alpha, which must equal the silhouette's single byte.
        const int x0 = static_cast<int>(s->rect.x), y0 = static_cast<int>(s->rect.y);
        int differ = 0;
        for (int y = 0; y < kIconHeight; ++y)
            for (int x = 0; x < kIconWidth; ++x)
                if (px[(static_cast<size_t>(y0 + y) * atlas->width() + x0 + x) * 4 + 3] !=
                    want[static_cast<size_t>(y) * kIconWidth + x])
                    ++differ;
        EXPECT_EQ(differ, 0);
    }
}

TEST(WeaponIcons, LoadAsSpritesByPathAndEmptySlotsHaveNone) {
    registerWeaponIcons();
    const std::string path = weaponIconPath(kStartingSlot);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(eng::Resources::has<eng::Sprite>(path));
    eng::SpritePtr s = eng::Resources::load<eng::Sprite>(path);
    ASSERT_TRUE(s && s->valid());
    EXPECT_EQ(s->size().x, kIconWidth);
    EXPECT_EQ(s->size().y, kIconHeight);
    // One step outside either end of the slot range yields an empty path.
    EXPECT_EQ(weaponIconPath(-1), "");
    EXPECT_EQ(weaponIconPath(kSlots), "");
}

}  // namespace
