// Writes the game's icon (content/art/app_icon.cpp draws it) as PNG files at
// the sizes desktops look for:
//   make_icon OUT_DIR SIZE...   ->  OUT_DIR/<SIZE>x<SIZE>/veltrane-strike.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "content/art/app_icon.h"

// Returns 2 for bad arguments and 1 for a failed write. Sizes are handled in order, so icons
// written before a bad one stay on disk.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon OUT_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        // Text that is no number gives 0 and fails the range check.
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "make_icon: size %s is not 8 to 1024\n", argv[i]);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        // The error is not read here; a missing folder shows up as a failed write below.
        std::error_code ec;
        std::filesystem::create_directories(out / name, ec);
        const std::string file = (out / name / "veltrane-strike.png").string();
        const std::vector<unsigned char> px = content::drawAppIcon(size);
        // Four bytes per pixel, so a 48 pixel row is 192 bytes.
        if (!stbi_write_png(file.c_str(), size, size, 4, px.data(), size * 4)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
