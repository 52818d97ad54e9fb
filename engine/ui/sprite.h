#pragma once
// A picture for an Image: a rectangle of texels inside a UiTexture (x, y from the
// texture's top-left corner), an optional 9-slice border in texels (left,
// bottom, right, top) and a pivot. Sprites are loaded by resource path
// ("UI/Sprites/star", see sprites.h) as std::shared_ptr<Sprite>.
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace eng {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

struct SpriteUv {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // v0 is the top edge
};

struct Sprite {
    std::string name;
    int texture = -1;  // UiTextures id
    Rect rect;         // texels; y grows downwards from the top row
    SpriteBorder border;
    Vector2 pivot{0.5f, 0.5f};

    // Texture coordinates of the rectangle (whole range when the texture is missing).
    SpriteUv uv() const;
    Vector2 size() const { return {rect.width, rect.height}; }
    bool valid() const;

    // A sprite over the whole of a registered texture; null when there is none.
    static std::shared_ptr<Sprite> wholeTexture(int textureId, Vector2 pivot = {0.5f, 0.5f});
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
