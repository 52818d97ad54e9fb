#pragma once
// A light: directional (the sun; its forward axis is the direction light
// travels) or point (within `range`). The renderer lights with the brightest
// directional light and the point lights nearest the camera.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

enum class LightType { Directional, Point };

class Light : public Component {
    VS_COMPONENT(Light)
  public:
    Light() = default;
    explicit Light(LightType t) : type(t) {}
    Light(const Light&) = default;

    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;  // point lights

    // Direction light travels (directional lights).
    Vector3 direction() const;

    void onEnable() override;
    void onDisable() override;
    void inspect(Inspector& in) override;

  private:
    template <class T>
    friend class GfxList;
    int gfxSlot_ = -1;
};

}  // namespace eng
