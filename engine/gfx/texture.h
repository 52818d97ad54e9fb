#pragma once
// A texture kept on the CPU (row 0 at the top, v = 0 is that row). Materials
// refer to textures by shared pointer; the renderer uploads a texture the first
// time it draws with it and again whenever version() changed, sending only the
// dirty rectangle when the size stayed the same.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class TextureFormat { RGBA8, R8 };
enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

struct TextureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

class Texture {
  public:
    // Sizes are kept within [1, 8192]; the pixels start transparent black.
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8, std::string name = {});
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int bytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 1; }

    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Writable pixels; marks the whole texture dirty.
    std::vector<uint8_t>& mutablePixels();

    // Out-of-range coordinates are ignored (reads give transparent black).
    void setPixel(int x, int y, const Color& c);
    Color getPixel(int x, int y) const;
    void fill(const Color& c);
    // Copies a block of rows (`srcStride` bytes apart, same format) into the
    // texture at (x, y), clipped to the texture, and marks it dirty.
    void updateRegion(int x, int y, int w, int h, const uint8_t* src, int srcStride);
    // New size (contents cleared).
    void resize(int width, int height);

    // Grows on every change; the renderer re-uploads when it differs from what it sent.
    uint32_t version() const { return version_; }
    // Texels changed since clearDirty() (the whole texture after a resize).
    const TextureRect& dirtyRect() const { return dirty_; }
    void markDirty();
    void markDirty(const TextureRect& r);
    void clearDirty() { dirty_ = {}; }

    // A 1 x 1 white texture, shared.
    static const std::shared_ptr<Texture>& white();

  private:
    std::string name_;
    int width_, height_;
    TextureFormat format_;
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
    TextureRect dirty_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
