#include "engine/render/rgba_image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"

namespace eng {

Color RgbaImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void RgbaImage::stats(int x, int y, int w, int h, double& mean, double& variance) const {
    int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    double sum = 0, sq = 0;
    long n = 0;
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
            const uint8_t* p = &rgba[(static_cast<size_t>(j) * width + i) * 4];
            double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            sum += l;
            sq += l * l;
            ++n;
        }
    mean = n ? sum / n : 0;
    variance = n ? sq / n - mean * mean : 0;
}

bool RgbaImage::writePng(const std::string& path) const {
    if (empty()) {
        log::error("screenshot: nothing to write to ", path);
        return false;
    }
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Written beside the target and renamed, so a reader never sees half a file.
    std::string tmp = path + ".part";
    if (!stbi_write_png(tmp.c_str(), width, height, 4, rgba.data(), width * 4)) {
        log::error("screenshot: cannot write ", path);
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        log::error("screenshot: cannot write ", path, ": ", ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace eng
