#pragma once
// The look of the active scene: sky, fog, ambient light and the lightmap
// stand-in. Low-poly maps have no baked lightmaps; a "lightmap" here is a tint
// per lightmap index that the renderer multiplies into the lighting of
// renderers using it, so day and night layouts can swap them like lightmaps.
// The settings go back to their defaults when a scene is unloaded; scene
// builders (or the game's sky and lightmap switch) set them again.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"

namespace eng {

class Light;

enum class FogMode { Linear, Exponential, ExponentialSquared };
enum class AmbientMode { Flat, Trilight };

struct LightmapData {
    TexturePtr lightmapColor;  // kept for the game's records; not sampled
    TexturePtr lightmapDir;
    Color tint = Color::white();
};

// A whole look in one record, for day and night variants.
struct SceneLook {
    Color skyTop, skyHorizon, skyBottom;
    float stars = 0;
    Color fogColor;
    float fogStart = 30, fogEnd = 220;
    Color ambientSky, ambientEquator, ambientGround;
    Color sunColor;
    float sunIntensity = 1;
    Vector3 sunEuler{50, -30, 0};

    static SceneLook day();
    static SceneLook night();
};

class RenderSettings : public EngineSystem {
  public:
    // The running engine's settings (created on first use).
    static RenderSettings& get();

    // Gradient sky material (Material::gradientSky); null: cameras that clear to
    // the sky show their background colour instead.
    MaterialPtr skybox;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.7f, 0.78f, 0.86f, 1};
    float fogDensity = 0.01f;
    float fogStartDistance = 30.0f;
    float fogEndDistance = 300.0f;
    AmbientMode ambientMode = AmbientMode::Trilight;
    Color ambientLight{0.4f, 0.4f, 0.45f, 1};  // flat mode
    Color ambientSkyColor{0.55f, 0.6f, 0.7f, 1};
    Color ambientEquatorColor{0.45f, 0.45f, 0.45f, 1};
    Color ambientGroundColor{0.3f, 0.27f, 0.25f, 1};
    float ambientIntensity = 1.0f;
    // The sun; when unset the renderer takes the brightest directional light.
    Ref<Light> sun;
    std::vector<LightmapData> lightmaps;
    bool night = false;

    // Applies a look: sky material, fog, ambient, and the sun's colour,
    // intensity and rotation (when a sun or a directional light exists).
    void applyLook(const SceneLook& look, bool isNight);
    // Tint for a renderer's lightmap index (white when out of range).
    Color lightmapTint(int index) const;
    void resetToDefaults();

    void onSceneUnloading() override { resetToDefaults(); }
};

}  // namespace eng
