/*
 * Stores a material's shader and named properties and resolves its draw state. Floats, vectors and
 * textures live in three separate maps; integers go through the float map and colours through the
 * vector map. Changing a property or the shader raises version_, so a holder of an older number
 * can tell that its view is out of date. Blend, cull and queue overrides use -1 to mean that the
 * shader decides.
 */
#include "engine/gfx/material.h"

#include <atomic>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace eng {
namespace {
// The counter is atomic, so two threads creating materials at once still get different ids.
uint64_t nextMaterialId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
Vector4 toVector(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
Color toColor(const Vector4& v) {
    return {v.x, v.y, v.z, v.w};
}
}  // namespace

// The fallback to Shader::standard() lets blend(), renderQueue() and cullBackFaces() read through
// shader_ without a null check.
Material::Material(ShaderPtr shader, std::string name)
    : name_(std::move(name)),
      shader_(shader ? std::move(shader) : Shader::standard()),
      id_(nextMaterialId()) {}

Material::Material(const std::string& shaderName, std::string name)
    : Material(Shader::find(shaderName), std::move(name)) {}

// version_ is not copied and starts again at 1, so a version number means something only together
// with the id. Textures are copied as pointers and stay shared with the source.
Material::Material(const Material& o)
    : name_(o.name_),
      shader_(o.shader_),
      id_(nextMaterialId()),
      renderQueue_(o.renderQueue_),
      blend_(o.blend_),
      cull_(o.cull_),
      floats_(o.floats_),
      vectors_(o.vectors_),
      textures_(o.textures_) {}

MaterialPtr Material::create(const std::string& shaderName, const Color& color, std::string name) {
    auto m = std::make_shared<Material>(shaderName, std::move(name));
    m->setColor(color);
    return m;
}

MaterialPtr Material::shared(const std::string& path) {
    if (Resources::has<Material>(path)) {
        if (auto m = Resources::load<Material>(path)) return m;
    }
    static std::unordered_map<std::string, MaterialPtr> made;
    // The reference points into the map, so filling the slot below also caches the material. The
    // map holds a shared pointer and keeps the material alive until the program ends.
    MaterialPtr& slot = made[path];
    if (!slot) {
        ShaderPtr s = Shader::find(path);
        size_t slash = path.find_last_of('/');
        // The name is the part after the last slash: "Props/Crate" gives "Crate", and a path
        // without a slash is used whole.
        slot = std::make_shared<Material>(s, slash == std::string::npos ? path : path.substr(slash + 1));
    }
    return slot;
}

void Material::setShader(ShaderPtr s) {
    shader_ = s ? std::move(s) : Shader::standard();
    ++version_;
}

void Material::setFloat(std::string_view name, float v) {
    // The maps compare with std::less<>, so a string_view can be looked up directly; a std::string
    // is built only when a new name is inserted.
    auto it = floats_.find(name);
    if (it == floats_.end())
        floats_.emplace(std::string(name), v);
    else
        it->second = v;
    ++version_;
}

float Material::getFloat(std::string_view name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

int Material::getInt(std::string_view name, int fallback) const {
    auto it = floats_.find(name);
    // The cast drops the fraction toward zero, so a stored 2.9 reads as 2 and -2.9 as -2.
    return it == floats_.end() ? fallback : static_cast<int>(it->second);
}

void Material::setColor(std::string_view name, const Color& c) {
    setVector(name, toVector(c));
}

Color Material::getColor(std::string_view name, const Color& fallback) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? fallback : toColor(it->second);
}

void Material::setVector(std::string_view name, const Vector4& v) {
    auto it = vectors_.find(name);
    if (it == vectors_.end())
        vectors_.emplace(std::string(name), v);
    else
        it->second = v;
    ++version_;
}

Vector4 Material::getVector(std::string_view name, const Vector4& fallback) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? fallback : it->second;
}

void Material::setTexture(std::string_view name, TexturePtr t) {
    auto it = textures_.find(name);
    if (it == textures_.end())
        textures_.emplace(std::string(name), std::move(t));
    else
        it->second = std::move(t);
    ++version_;
}

TexturePtr Material::getTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

bool Material::hasProperty(std::string_view name) const {
    return floats_.count(name) || vectors_.count(name) || textures_.count(name);
}

Vector2 Material::mainTextureScale() const {
    Vector4 st = getVector("_MainTex_ST", {1, 1, 0, 0});
    return {st.x, st.y};
}
Vector2 Material::mainTextureOffset() const {
    Vector4 st = getVector("_MainTex_ST", {1, 1, 0, 0});
    return {st.z, st.w};
}
void Material::setMainTextureScale(Vector2 s) {
    // Scale and offset share one vector, so the current value is read first and its other half
    // written back. Setting scale (2, 3) over (1, 1, 0.5, 0) stores (2, 3, 0.5, 0).
    Vector4 st = getVector("_MainTex_ST", {1, 1, 0, 0});
    setVector("_MainTex_ST", {s.x, s.y, st.z, st.w});
}
void Material::setMainTextureOffset(Vector2 o) {
    Vector4 st = getVector("_MainTex_ST", {1, 1, 0, 0});
    setVector("_MainTex_ST", {st.x, st.y, o.x, o.y});
}

BlendMode Material::blend() const {
    return blend_ >= 0 ? static_cast<BlendMode>(blend_) : shader_->blend;
}

std::vector<std::string> Material::floatNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : floats_) out.push_back(k);
    return out;
}
std::vector<std::string> Material::vectorNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : vectors_) out.push_back(k);
    return out;
}
std::vector<std::string> Material::textureNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : textures_) out.push_back(k);
    return out;
}

MaterialPtr Material::gradientSky(const Color& top, const Color& horizon, const Color& bottom, float stars,
                                  std::string name) {
    auto m = std::make_shared<Material>(Shader::find("Skybox/Gradient"), std::move(name));
    m->setColor("_TopColor", top);
    m->setColor("_HorizonColor", horizon);
    m->setColor("_BottomColor", bottom);
    m->setFloat("_Exponent", 0.6f);
    m->setFloat("_SunSize", 0.04f);
    // Any positive star amount counts as a night sky here and lowers the sun's intensity from 1 to
    // 0.3.
    m->setFloat("_SunIntensity", stars > 0 ? 0.3f : 1.0f);
    m->setFloat("_Stars", stars);
    return m;
}

}  // namespace eng
