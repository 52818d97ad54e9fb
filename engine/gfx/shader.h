#pragma once
// Shaders by name. A shader here is a description of how the renderer draws a
// material: its program kind, render queue, blending, culling and fog. The
// built-in names cover what content and game code ask for ("Standard",
// "Unlit/Color", "Particles/Additive", "Skybox/Gradient", "Shader/Flowlight",
// ...); content may register more names that map to one of the kinds.
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Render queues: opaque geometry first, then transparent (back to front).
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
// Queues from here on are drawn as transparent.
inline constexpr int FirstTransparent = 2501;
}  // namespace RenderQueue

enum class ShaderKind {
    Lit,       // flat-shaded: vertex colour x colour x texture, directional + point lights, ambient, fog
    Unlit,     // vertex colour x colour x texture, fog
    Sky,       // gradient sky (top / horizon / bottom colours, sun, stars)
    Particle,  // camera-facing billboards (soft disc unless textured)
    UI,        // interface quads (drawn by the 2D batcher)
    Flowlight  // interface quads with a light band scrolling across the sprite
};

enum class BlendMode { Opaque, Alpha, Additive };

struct Shader {
    std::string name;
    ShaderKind kind = ShaderKind::Lit;
    int renderQueue = RenderQueue::Geometry;
    BlendMode blend = BlendMode::Opaque;
    bool cullBackFaces = true;
    bool fog = true;
    bool zWrite = true;

    // A built-in or registered shader, or null (logged once per name) when unknown.
    static std::shared_ptr<const Shader> find(const std::string& name);
    // The shader materials fall back to ("Standard").
    static const std::shared_ptr<const Shader>& standard();
    // Adds or replaces a named shader.
    static void registerShader(const Shader& s);
    static std::vector<std::string> names();
    // Makes every shader loadable as a resource under its name
    // (Resources::load<Shader>("Shader/Flowlight")).
    static void installResources();
};

using ShaderPtr = std::shared_ptr<const Shader>;

}  // namespace eng
