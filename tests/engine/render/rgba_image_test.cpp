// Screenshots as PNG files: what is written reads back as the same pixels.
#include "engine/render/rgba_image.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

namespace {

TEST(RgbaImageTest, APngReadsBackAsTheSamePixels) {
    eng::RgbaImage img;
    img.width = 37;  // rows whose length is no multiple of anything handy
    img.height = 5;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = static_cast<uint8_t>(i * 7 + i / 13);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vs_rgba_image_test.png";
    ASSERT_TRUE(img.writePng(file.string()));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

    int w = 0, h = 0, channels = 0;
    stbi_uc* back = stbi_load(file.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(back, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, img.width);
    EXPECT_EQ(h, img.height);
    EXPECT_EQ(channels, 4);
    EXPECT_TRUE(std::equal(img.rgba.begin(), img.rgba.end(), back));
    stbi_image_free(back);
    std::filesystem::remove(file);

    eng::RgbaImage none;
    EXPECT_FALSE(none.writePng(file.string()));
}

}  // namespace
