/*
 * Holds the interface's pixel data and a process-wide registry that shares ownership of textures
 * and numbers them from 1. Painters queued with paintLater() wait until the pixels are next read
 * or written, then run in order. A write or a queued painter sets the dirty flag; running the
 * painters does not.
 */
#include "engine/ui/ui_texture.h"

#include <algorithm>
#include <map>

#include "engine/text/font_library.h"
#include "engine/text/glyph_atlas.h"

namespace eng {
namespace {
std::map<int, std::shared_ptr<UiTexture>>& registry() {
    static std::map<int, std::shared_ptr<UiTexture>> r;
    return r;
}
int g_nextId = 1;
}  // namespace

// Sizes below 1 become 1, so at least one pixel exists.
UiTexture::UiTexture(std::string name, int width, int height)
    : name_(std::move(name)), width_(std::max(1, width)), height_(std::max(1, height)) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

void UiTexture::paintLater(std::function<void(std::vector<uint8_t>& pixels)> paint) {
    if (!paint) return;
    pending_.push_back(std::move(paint));
    dirty_ = true;
}

void UiTexture::paintPending() const {
    // A painter may queue another: take the list first.
    while (!pending_.empty()) {
        auto work = std::move(pending_);
        // A moved-from vector has unspecified contents, so it is emptied before a painter can
        // queue more.
        pending_.clear();
        for (auto& paint : work) paint(pixels_);
    }
}

void UiTexture::setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Queued painters go first; run later, they could paint over this pixel.
    paintPending();
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
    dirty_ = true;
}

int UiTextures::add(std::shared_ptr<UiTexture> texture) {
    if (!texture) return -1;
    // Adding a texture again gives back its first id and makes no second entry.
    if (texture->id_ > 0) return texture->id_;
    int id = g_nextId++;
    texture->id_ = id;
    registry()[id] = std::move(texture);
    return id;
}

UiTexture* UiTextures::get(int id) {
    auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second.get();
}

std::vector<int> UiTextures::ids() {
    std::vector<int> out;
    for (auto& [id, t] : registry()) out.push_back(id);
    return out;
}

text::GlyphAtlas& UiTextures::glyphAtlas() {
    static text::GlyphAtlas atlas(text::FontLibrary::shared(), 1024, 2048);
    return atlas;
}

}  // namespace eng
