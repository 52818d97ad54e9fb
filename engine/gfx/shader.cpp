/*
 * Keeps a single map from name to shader description, filled with the built-in shaders the first
 * time anything asks for it. Lookups, registration and the resource export all go through that
 * map. Entries are immutable and shared, so replacing a name swaps the pointer, and whoever holds
 * the old shader keeps the old description.
 */
#include "engine/gfx/shader.h"

#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace eng {
namespace {
// Depth writing follows from the blend mode: only opaque shaders write depth, so Alpha and
// Additive ones do not hide what is drawn behind them later.
Shader make(const char* name, ShaderKind kind, int queue = RenderQueue::Geometry,
            BlendMode blend = BlendMode::Opaque, bool cull = true, bool fog = true) {
    Shader s;
    s.name = name;
    s.kind = kind;
    s.renderQueue = queue;
    s.blend = blend;
    s.cullBackFaces = cull;
    s.fog = fog;
    s.zWrite = blend == BlendMode::Opaque;
    return s;
}

// Built inside a function on first use, so it is ready even for callers that run during static
// initialisation.
std::map<std::string, ShaderPtr>& table() {
    static std::map<std::string, ShaderPtr> t = [] {
        std::map<std::string, ShaderPtr> m;
        const Shader builtins[] = {
            make("Standard", ShaderKind::Lit),
            make("Low Poly/Flat", ShaderKind::Lit),
            make("Low Poly/Double Sided", ShaderKind::Lit, RenderQueue::Geometry, BlendMode::Opaque, false),
            make("Legacy Shaders/Diffuse", ShaderKind::Lit),
            make("Legacy Shaders/Transparent/Diffuse", ShaderKind::Lit, RenderQueue::Transparent,
                 BlendMode::Alpha),
            make("Custom/moveLight 1", ShaderKind::Lit),
            make("Unlit/Color", ShaderKind::Unlit),
            make("Unlit/Texture", ShaderKind::Unlit),
            make("Unlit/Transparent", ShaderKind::Unlit, RenderQueue::Transparent, BlendMode::Alpha, false),
            make("Unlit/Additive", ShaderKind::Unlit, RenderQueue::Transparent, BlendMode::Additive, false,
                 false),
            make("Particles/Additive", ShaderKind::Particle, RenderQueue::Transparent, BlendMode::Additive,
                 false, false),
            make("Particles/Alpha Blended", ShaderKind::Particle, RenderQueue::Transparent, BlendMode::Alpha,
                 false),
            make("Skybox/Gradient", ShaderKind::Sky, RenderQueue::Background, BlendMode::Opaque, false,
                 false),
            make("UI/Default", ShaderKind::UI, RenderQueue::Transparent, BlendMode::Alpha, false, false),
            make("Shader/Flowlight", ShaderKind::Flowlight, RenderQueue::Transparent, BlendMode::Alpha, false,
                 false),
        };
        for (const Shader& s : builtins) m[s.name] = std::make_shared<const Shader>(s);
        return m;
    }();
    return t;
}
}  // namespace

ShaderPtr Shader::find(const std::string& name) {
    auto& t = table();
    auto it = t.find(name);
    if (it != t.end()) return it->second;
    // Remembers names already reported, so a lookup repeated every frame logs once. The map is
    // searched first, so a name registered after a failed lookup is still found.
    static std::set<std::string> reported;
    if (reported.insert(name).second) log::warning("no shader named \"", name, "\"");
    return nullptr;
}

const ShaderPtr& Shader::standard() {
    static const ShaderPtr s = table().at("Standard");
    return s;
}

void Shader::registerShader(const Shader& s) {
    if (s.name.empty()) {
        log::error("a shader needs a name");
        return;
    }
    // Stores a copy, so later changes to the caller's object have no effect on the registered
    // shader.
    table()[s.name] = std::make_shared<const Shader>(s);
}

// The names come out in sorted order, since the map is ordered by key.
std::vector<std::string> Shader::names() {
    std::vector<std::string> out;
    for (auto& [n, s] : table()) out.push_back(n);
    return out;
}

// Exports what the map holds at the time of the call; shaders registered later need another call.
// The cast only drops const for the resource table, and both tables share the same object.
void Shader::installResources() {
    for (auto& [n, s] : table()) Resources::add<Shader>(n, std::const_pointer_cast<Shader>(s));
}

}  // namespace eng
