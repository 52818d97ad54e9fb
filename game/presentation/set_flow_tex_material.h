#pragma once
// A band of light flowing across a UI image (a shop button, a reward). The
// image gets its own "Shader/Flowlight" material on creation, limited to the
// sprite's part of its texture; every frame the settings below go into it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"

namespace eng {
class Graphic;
}

namespace game {

class SetFlowTexMaterial : public eng::Component {
    VS_COMPONENT(SetFlowTexMaterial)
  public:
    static constexpr const char* kShader = "Shader/Flowlight";

    float widthRate = 1, heightRate = 1;
    float xOffsetRate = 0, yOffsetRate = 0;
    eng::Ref<eng::Graphic> maskableGraphic;
    eng::TexturePtr flowTex;  // the band's shape (none: a soft diagonal band)
    eng::Color tintCol{1, 1, 1, 0.6f};
    float speed = 12;
    eng::Vector2 tiling{1, 1};
    float amScale = 0.05f;
    float width = 1;

    // The image's own material (null on an object without an image).
    const eng::MaterialPtr& material() const { return material_; }

    void onCreate() override;
    void onStart() override { apply(); }
    void onFrame() override { apply(); }
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

  private:
    void apply();
    eng::MaterialPtr material_;
    std::string path_;
};

}  // namespace game
