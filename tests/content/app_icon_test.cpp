// The icon as drawn: transparent outside its rounded badge, the red dot at its
// centre, the gold ring around it, at the smallest size as at the largest.
#include <gtest/gtest.h>

#include "content/art/app_icon.h"

namespace {

struct Px {
    int r, g, b, a;
};

Px at(const std::vector<unsigned char>& px, int size, float u, float v) {
    const int x = static_cast<int>(u * size), y = static_cast<int>(v * size);
    const unsigned char* p = &px[(static_cast<size_t>(y) * size + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(AppIcon, EverySizeShowsTheSightOnItsBadge) {
    for (int size : {16, 48, 256}) {
        const auto px = content::drawAppIcon(size);
        ASSERT_EQ(px.size(), static_cast<size_t>(size) * size * 4) << size;
        EXPECT_EQ(at(px, size, 0.0f, 0.0f).a, 0) << size;  // a rounded corner
        EXPECT_EQ(at(px, size, 0.99f, 0.99f).a, 0) << size;
        const Px centre = at(px, size, 0.5f, 0.5f);  // the red dot
        EXPECT_EQ(centre.a, 255) << size;
        EXPECT_GT(centre.r, 180) << size;
        EXPECT_LT(centre.g, 120) << size;
        const Px ring = at(px, size, 0.5f + 0.29f * 0.7071f, 0.5f - 0.29f * 0.7071f);  // gold, off the ticks
        EXPECT_GT(ring.r, 200) << size;
        EXPECT_GT(ring.g, 120) << size;
        EXPECT_LT(ring.b, 120) << size;
        const Px badge = at(px, size, 0.25f, 0.75f);  // dusk blue between ring and corner
        EXPECT_EQ(badge.a, 255) << size;
        EXPECT_LT(badge.r, 120) << size;
    }
    EXPECT_TRUE(content::drawAppIcon(0).empty());
}

}  // namespace
