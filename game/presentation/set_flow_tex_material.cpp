/*
 * Gives an image a material of its own at creation, then copies the component's fields into that
 * material at start and on every frame, so a changed setting shows at once. The material is
 * registered in Resources under a path made unique by its id, the image refers to it by that path,
 * and destruction puts null there.
 */
#include "game/presentation/set_flow_tex_material.h"

#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"

namespace game {

void SetFlowTexMaterial::onCreate() {
    eng::Graphic* g = gameObject()->getComponent<eng::Graphic>();
    maskableGraphic = g;
    auto* image = dynamic_cast<eng::Image*>(g);
    if (!image) return;
    material_ = eng::Material::create(kShader);
    // The interface draws a graphic with the material registered under its name.
    path_ = std::string(kShader) + "#" + std::to_string(material_->id());
    eng::Resources::add<eng::Material>(path_, material_);
    image->material = path_;
    // The sprite's corner and extent in texture coordinates: u running from 0.25 to 0.75 gives
    // widthRate 0.5 and xOffsetRate 0.25. Without a valid sprite the defaults 1 and 0 cover the
    // whole texture.
    if (const eng::SpritePtr& s = image->sprite(); s && s->valid()) {
        eng::SpriteUv uv = s->uv();
        widthRate = uv.u1 - uv.u0;
        heightRate = uv.v1 - uv.v0;
        xOffsetRate = uv.u0;
        yOffsetRate = uv.v0;
    }
}

void SetFlowTexMaterial::apply() {
    eng::Material* m = material_.get();
    // Null when onCreate found no image.
    if (!m) return;
    m->setTexture("_FlowTex", flowTex);
    m->setColor("_FlowlightColor", tintCol);
    m->setFloat("_MoveSpeed", speed);
    m->setVector("_Tiling", {tiling.x, tiling.y, 0, 0});
    m->setFloat("_AmScale", amScale);
    m->setFloat("_WidthRate", widthRate);
    m->setFloat("_HeightRate", heightRate);
    m->setFloat("_XOffset", xOffsetRate);
    m->setFloat("_YOffset", yOffsetRate);
    m->setFloat("_ClipSoftX", 10);
    m->setFloat("_ClipSoftY", 10);
    m->setFloat("_Width", width);
}

void SetFlowTexMaterial::onDestroy() {
    if (!path_.empty()) eng::Resources::add<eng::Material>(path_, nullptr);
}

void SetFlowTexMaterial::inspect(eng::Inspector& in) {
    in("speed", speed);
    in("amScale", amScale);
    in("width", width);
    in.readOnly("widthRate", widthRate);
    in.readOnly("heightRate", heightRate);
    in.readOnly("xOffsetRate", xOffsetRate);
    in.readOnly("yOffsetRate", yOffsetRate);
}

}  // namespace game
