/*
 * Reserves a cell for each picture on horizontal shelves of one texture and fills it with pixels,
 * either at once or when the texture asks for them. add() and addLater() both check the size, get
 * the cell and sprite from placed(), and end in copyIn(). Cells are not given back, so the order
 * of adding decides the layout.
 */
#include "engine/ui/sprite_atlas.h"

#include <algorithm>

#include "engine/core/log.h"

namespace eng {

SpriteAtlas::SpriteAtlas(std::string name, int width, int height)
    : texture_(std::make_shared<UiTexture>(std::move(name), std::clamp(width, 16, 4096),
                                           std::clamp(height, 16, 4096))) {
    UiTextures::add(texture_);
}

// Takes the first shelf with enough height and width left, else opens a new one at bottom_. A
// 64x64 picture needs a 68x68 cell: in an empty atlas 512 wide it lands at 2, 2 and the next one
// at 70, 2.
bool SpriteAtlas::place(int w, int h, int& x, int& y) {
    int W = texture_->width(), H = texture_->height();
    int bw = w + 2 * kGap, bh = h + 2 * kGap;
    for (Shelf& s : shelves_) {
        // A shelf keeps the height of the picture that opened it, so lower pictures can join it
        // but taller ones cannot.
        if (bh <= s.height && s.x + bw <= W) {
            x = s.x + kGap;
            y = s.y + kGap;
            s.x += bw;
            return true;
        }
    }
    // Nothing has changed at this point, so a smaller picture may still fit after a failure.
    if (bottom_ + bh > H || bw > W) return false;
    shelves_.push_back({bottom_, bh, bw});
    x = kGap;
    y = bottom_ + kGap;
    bottom_ += bh;
    return true;
}

SpritePtr SpriteAtlas::placed(const std::string& name, int w, int h, SpriteBorder border, int& x, int& y) {
    if (!place(w, h, x, y)) {
        log::error("SpriteAtlas: no room for \"", name, "\" (", w, "x", h, ") in ", texture_->name());
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->texture = texture_->id();
    sprite->rect =
        Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    sprite->border = border;
    sprites_.push_back(sprite);
    // A repeated name makes find() return the newer sprite; the older one stays in sprites_.
    byName_[name] = sprite;
    return sprite;
}

void SpriteAtlas::copyIn(std::vector<uint8_t>& px, int W, int H, int x, int y, int w, int h,
                         const std::vector<uint8_t>& rgba) {
    // Copy with the edge repeated into the gap around the picture.
    for (int ty = y - kGap; ty < y + h + kGap; ++ty) {
        if (ty < 0 || ty >= H) continue;
        // Clamping repeats the border: for a picture 8 wide, columns -2 and -1 read column 0, and
        // columns 8 and 9 read column 7.
        int sy = std::clamp(ty - y, 0, h - 1);
        for (int tx = x - kGap; tx < x + w + kGap; ++tx) {
            if (tx < 0 || tx >= W) continue;
            int sx = std::clamp(tx - x, 0, w - 1);
            const uint8_t* s = &rgba[(static_cast<size_t>(sy) * w + sx) * 4];
            uint8_t* d = &px[(static_cast<size_t>(ty) * W + tx) * 4];
            std::copy(s, s + 4, d);
        }
    }
}

SpritePtr SpriteAtlas::add(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba,
                           SpriteBorder border) {
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) {
        log::error("SpriteAtlas: picture \"", name, "\" has a bad size");
        return nullptr;
    }
    int x = 0, y = 0;
    SpritePtr sprite = placed(name, w, h, border, x, y);
    if (sprite) copyIn(texture_->mutablePixels(), texture_->width(), texture_->height(), x, y, w, h, rgba);
    return sprite;
}

SpritePtr SpriteAtlas::addLater(const std::string& name, int w, int h, std::function<std::vector<uint8_t>()> picture,
                                SpriteBorder border) {
    if (w <= 0 || h <= 0 || !picture) {
        log::error("SpriteAtlas: picture \"", name, "\" has a bad size");
        return nullptr;
    }
    int x = 0, y = 0;
    SpritePtr sprite = placed(name, w, h, border, x, y);
    if (!sprite) return nullptr;
    const int W = texture_->width(), H = texture_->height();
    // The closure holds copies of the place and sizes, so it does not reach back into the atlas
    // when it runs.
    texture_->paintLater([=, picture = std::move(picture)](std::vector<uint8_t>& px) {
        const std::vector<uint8_t> rgba = picture();
        if (rgba.size() != static_cast<size_t>(w) * h * 4) {
            log::error("SpriteAtlas: picture \"", name, "\" has a bad size");
            return;
        }
        copyIn(px, W, H, x, y, w, h, rgba);
    });
    return sprite;
}

SpritePtr SpriteAtlas::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

}  // namespace eng
