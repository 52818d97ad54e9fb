#pragma once
// Packs RGBA pictures into one UiTexture (shelf packing, 2 texels apart, each
// picture's edge repeated into the gap so filtering never bleeds a neighbour
// in) and hands out sprites for them.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/sprite.h"
#include "engine/ui/ui_texture.h"

namespace eng {

class SpriteAtlas {
  public:
    // The texture is registered with UiTextures at once; sizes are kept in [16, 4096].
    SpriteAtlas(std::string name, int width, int height);

    // Copies a width x height RGBA picture (row 0 at the top) into the atlas.
    // Null (logged) when it does not fit or the pixel buffer is the wrong size.
    SpritePtr add(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba,
                  SpriteBorder border = {});
    // The same for a picture made only when the atlas's pixels are first read
    // (UiTexture::paintLater): the sprite and its place exist at once. A
    // picture of the wrong size is logged then and leaves its place empty.
    SpritePtr addLater(const std::string& name, int width, int height,
                       std::function<std::vector<uint8_t>()> picture, SpriteBorder border = {});
    SpritePtr find(const std::string& name) const;
    const std::vector<SpritePtr>& sprites() const { return sprites_; }

    int textureId() const { return texture_->id(); }
    UiTexture& texture() { return *texture_; }

  private:
    static constexpr int kGap = 2;
    bool place(int w, int h, int& x, int& y);
    SpritePtr placed(const std::string& name, int w, int h, SpriteBorder border, int& x, int& y);
    static void copyIn(std::vector<uint8_t>& px, int W, int H, int x, int y, int w, int h,
                       const std::vector<uint8_t>& rgba);

    std::shared_ptr<UiTexture> texture_;
    struct Shelf {
        int y, height, x;
    };
    std::vector<Shelf> shelves_;
    int bottom_ = 0;
    std::vector<SpritePtr> sprites_;
    std::unordered_map<std::string, SpritePtr> byName_;
};

}  // namespace eng
