/*
 * Implements the CPU-side texture: a tightly packed byte array plus a version counter and one
 * dirty rectangle. Each edit ends in markDirty(), which is how a renderer learns that it must
 * upload again and which part.
 */
#include "engine/gfx/texture.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace {
constexpr int kMaxSize = 8192;
// Adding 0.5 rounds to nearest instead of cutting off: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(mathf::clamp01(v) * 255.0f + 0.5f);
}
}  // namespace

Texture::Texture(int width, int height, TextureFormat format, std::string name)
    : name_(std::move(name)), width_(1), height_(1), format_(format) {
    resize(width, height);
}

// The texture is marked before the caller writes. Call this again for each round of edits, because
// writes through a kept reference do not raise the version.
std::vector<uint8_t>& Texture::mutablePixels() {
    markDirty();
    return pixels_;
}

void Texture::resize(int width, int height) {
    width_ = std::clamp(width, 1, kMaxSize);
    height_ = std::clamp(height, 1, kMaxSize);
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
    markDirty();
}

void Texture::setPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Rows are packed without padding: in an RGBA8 texture 4 wide, texel (1, 2) starts at (2 * 4 +
    // 1) * 4 = 36.
    size_t i = (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    if (format_ == TextureFormat::RGBA8) {
        pixels_[i] = toByte(c.r);
        pixels_[i + 1] = toByte(c.g);
        pixels_[i + 2] = toByte(c.b);
        pixels_[i + 3] = toByte(c.a);
    } else {
        // One-channel textures store only alpha; getPixel() returns it with white as the colour.
        pixels_[i] = toByte(c.a);
    }
    markDirty({x, y, 1, 1});
}

Color Texture::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    size_t i = (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    if (format_ == TextureFormat::RGBA8)
        return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f,
                pixels_[i + 3] / 255.0f};
    return {1, 1, 1, pixels_[i] / 255.0f};
}

void Texture::fill(const Color& c) {
    if (format_ == TextureFormat::RGBA8) {
        const uint8_t px[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
        for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
    } else {
        std::fill(pixels_.begin(), pixels_.end(), toByte(c.a));
    }
    markDirty();
}

void Texture::updateRegion(int x, int y, int w, int h, const uint8_t* src, int srcStride) {
    if (!src || w <= 0 || h <= 0) return;
    const int bpp = bytesPerPixel();
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; ++row) {
        // Skips the source rows and texels that were clipped off. With x = -2 and w = 5, x0 is 0
        // and x1 is 3, so each row starts 2 texels in and copies 3.
        const uint8_t* s = src + static_cast<size_t>(row - y) * srcStride + static_cast<size_t>(x0 - x) * bpp;
        std::memcpy(&pixels_[(static_cast<size_t>(row) * width_ + x0) * bpp], s,
                    static_cast<size_t>(x1 - x0) * bpp);
    }
    markDirty({x0, y0, x1 - x0, y1 - y0});
}

void Texture::markDirty() {
    markDirty({0, 0, width_, height_});
}

void Texture::markDirty(const TextureRect& r) {
    // The version rises even for an empty rectangle.
    ++version_;
    if (r.empty()) return;
    if (dirty_.empty()) {
        dirty_ = r;
        return;
    }
    // Grows to the box around both rectangles, so texels between them count as dirty too: {0, 0,
    // 1, 1} and {3, 2, 1, 1} give {0, 0, 4, 3}.
    int x0 = std::min(dirty_.x, r.x), y0 = std::min(dirty_.y, r.y);
    int x1 = std::max(dirty_.x + dirty_.width, r.x + r.width);
    int y1 = std::max(dirty_.y + dirty_.height, r.y + r.height);
    dirty_ = {x0, y0, x1 - x0, y1 - y0};
}

const std::shared_ptr<Texture>& Texture::white() {
    static const std::shared_ptr<Texture> t = [] {
        auto w = std::make_shared<Texture>(1, 1, TextureFormat::RGBA8, "white");
        w->fill(Color::white());
        return w;
    }();
    return t;
}

}  // namespace eng
