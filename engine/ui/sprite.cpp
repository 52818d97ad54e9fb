/*
 * Turns a sprite's texel rectangle into texture coordinates and makes sprites that cover a whole
 * texture, looking the texture up by its id on each call.
 */
#include "engine/ui/sprite.h"

#include "engine/ui/ui_texture.h"

namespace eng {

SpriteUv Sprite::uv() const {
    UiTexture* t = UiTextures::get(texture);
    if (!t) return {};
    float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    // In a texture 128 wide, a rectangle at x = 64 and 32 wide gives u from 0.5 to 0.75.
    return {rect.x / w, rect.y / h, (rect.x + rect.width) / w, (rect.y + rect.height) / h};
}

bool Sprite::valid() const {
    return UiTextures::get(texture) != nullptr && rect.width > 0 && rect.height > 0;
}

std::shared_ptr<Sprite> Sprite::wholeTexture(int textureId, Vector2 pivot) {
    UiTexture* t = UiTextures::get(textureId);
    if (!t) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->name = t->name();
    s->texture = textureId;
    s->rect = Rect{0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
    s->pivot = pivot;
    return s;
}

}  // namespace eng
