/*
 * Builds the day and night looks and puts a look into the scene's shared render settings. A look
 * is a plain record from day() or night(); applyLook() copies it into the settings and also
 * changes the sun light itself, while resetToDefaults() undoes the settings but leaves the light
 * as it was.
 */
#include "engine/gfx/render_settings.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/gfx_world.h"
#include "engine/gfx/light.h"

namespace eng {

// Stars and fog distances are not set here, so they keep the record's defaults of 0, 30 and 220.
// The fog has the horizon's colour, so distant geometry fades into the sky.
SceneLook SceneLook::day() {
    SceneLook l;
    l.skyTop = Color::hex(0x3d7fd6);
    l.skyHorizon = Color::hex(0xbcd7ee);
    l.skyBottom = Color::hex(0x8a8f8c);
    l.fogColor = Color::hex(0xbcd7ee);
    l.ambientSky = Color::hex(0x7d90ad);
    l.ambientEquator = Color::hex(0x73736e);
    l.ambientGround = Color::hex(0x4a4239);
    l.sunColor = Color::hex(0xfff1d8);
    l.sunIntensity = 0.85f;
    l.sunEuler = {50, -30, 0};
    return l;
}

SceneLook SceneLook::night() {
    SceneLook l;
    l.skyTop = Color::hex(0x050a1c);
    l.skyHorizon = Color::hex(0x1e2d4e);
    l.skyBottom = Color::hex(0x0b0e14);
    l.stars = 1.0f;
    l.fogColor = Color::hex(0x1a2540);
    l.fogStart = 15;
    l.fogEnd = 140;
    l.ambientSky = Color::hex(0x2e3c66);
    l.ambientEquator = Color::hex(0x262a3a);
    l.ambientGround = Color::hex(0x14141a);
    l.sunColor = Color::hex(0x9fb4ff);
    l.sunIntensity = 0.45f;
    l.sunEuler = {35, 140, 0};
    return l;
}

RenderSettings& RenderSettings::get() {
    return Engine::get().system<RenderSettings>();
}

// Fog density, flat ambient colour, ambient intensity and lightmaps keep their values.
void RenderSettings::applyLook(const SceneLook& look, bool isNight) {
    skybox = Material::gradientSky(look.skyTop, look.skyHorizon, look.skyBottom, look.stars,
                                   isNight ? "Sky Night" : "Sky Day");
    fog = true;
    fogMode = FogMode::Linear;
    fogColor = look.fogColor;
    fogStartDistance = look.fogStart;
    fogEndDistance = look.fogEnd;
    ambientMode = AmbientMode::Trilight;
    ambientSkyColor = look.ambientSky;
    ambientEquatorColor = look.ambientEquator;
    ambientGroundColor = look.ambientGround;
    night = isNight;
    Light* s = sun.get();
    // Without an assigned sun the strongest directional light is used: of intensities 0.5 and 1.2,
    // the second. On a tie the first one found stays. The choice is not stored in sun.
    if (!s)
        if (GfxWorld* w = GfxWorld::current())
            for (Light* l : w->lights())
                if (l->type == LightType::Directional && (!s || l->intensity > s->intensity)) s = l;
    if (s) {
        s->color = look.sunColor;
        s->intensity = look.sunIntensity;
        s->transform().setEulerAngles(look.sunEuler);
    }
}

Color RenderSettings::lightmapTint(int index) const {
    if (index < 0 || index >= static_cast<int>(lightmaps.size())) return Color::white();
    return lightmaps[index].tint;
}

// Values come from a default-constructed object, so the header's initialisers stay the one source.
// A new setting must be added here too, or it survives a scene unload.
void RenderSettings::resetToDefaults() {
    RenderSettings d;
    skybox = d.skybox;
    fog = d.fog;
    fogMode = d.fogMode;
    fogColor = d.fogColor;
    fogDensity = d.fogDensity;
    fogStartDistance = d.fogStartDistance;
    fogEndDistance = d.fogEndDistance;
    ambientMode = d.ambientMode;
    ambientLight = d.ambientLight;
    ambientSkyColor = d.ambientSkyColor;
    ambientEquatorColor = d.ambientEquatorColor;
    ambientGroundColor = d.ambientGroundColor;
    ambientIntensity = d.ambientIntensity;
    sun.reset();
    lightmaps.clear();
    night = false;
}

}  // namespace eng
