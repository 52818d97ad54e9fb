#pragma once
// How a surface is drawn: a shader (by name), a main colour and named
// properties that game code sets at run time (setFloat("_Flow", x),
// setColor("_FlowlightColor", c), setTexture("_FlowTex", t), ...). Renderers
// share materials by pointer; MeshRenderer::material() makes a renderer its
// own copy the first time it is asked, like a per-object instance.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"

namespace eng {

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
  public:
    // A null or unknown shader falls back to "Standard" (logged for unknown names).
    explicit Material(ShaderPtr shader = nullptr, std::string name = {});
    explicit Material(const std::string& shaderName, std::string name = {});
    // A copy is a new material (new id) with the same shader and properties.
    Material(const Material& o);
    Material& operator=(const Material&) = delete;

    static MaterialPtr create(const std::string& shaderName, const Color& color = Color::white(),
                              std::string name = {});
    // The material registered as a resource under `path`; when there is none, a
    // material with the shader of that name (or "Standard"), made once per path.
    static MaterialPtr shared(const std::string& path);

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const ShaderPtr& shader() const { return shader_; }
    void setShader(ShaderPtr s);
    // Unique per material for the life of the program (batching keys, caches).
    uint64_t id() const { return id_; }

    // Main colour ("_Color").
    Color color() const { return getColor("_Color", Color::white()); }
    void setColor(const Color& c) { setColor("_Color", c); }

    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name, float fallback = 0.0f) const;
    void setInt(std::string_view name, int v) { setFloat(name, static_cast<float>(v)); }
    int getInt(std::string_view name, int fallback = 0) const;
    // Colours and vectors share one store, as four floats.
    void setColor(std::string_view name, const Color& c);
    Color getColor(std::string_view name, const Color& fallback = Color::white()) const;
    void setVector(std::string_view name, const Vector4& v);
    Vector4 getVector(std::string_view name, const Vector4& fallback = {}) const;
    void setTexture(std::string_view name, TexturePtr t);
    TexturePtr getTexture(std::string_view name) const;
    bool hasProperty(std::string_view name) const;

    // Main texture ("_MainTex") with its scale and offset ("_MainTex_ST": sx, sy, ox, oy).
    TexturePtr mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(TexturePtr t) { setTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureScale() const;
    Vector2 mainTextureOffset() const;
    void setMainTextureScale(Vector2 s);
    void setMainTextureOffset(Vector2 o);

    // The shader's queue unless overridden (-1 restores the shader's).
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue; }
    void setRenderQueue(int q) { renderQueue_ = q; }
    bool transparent() const { return renderQueue() >= RenderQueue::FirstTransparent; }
    BlendMode blend() const;
    void setBlend(BlendMode b) { blend_ = static_cast<int>(b); }
    bool cullBackFaces() const { return cull_ >= 0 ? cull_ != 0 : shader_->cullBackFaces; }
    void setCullBackFaces(bool c) { cull_ = c ? 1 : 0; }

    // Property names per kind, for inspection.
    std::vector<std::string> floatNames() const;
    std::vector<std::string> vectorNames() const;
    std::vector<std::string> textureNames() const;

    // Grows whenever a property or the shader changes.
    uint32_t version() const { return version_; }

    // A gradient sky for RenderSettings::skybox: "_TopColor", "_HorizonColor",
    // "_BottomColor", "_Exponent", "_SunSize", "_SunIntensity", "_Stars".
    static MaterialPtr gradientSky(const Color& top, const Color& horizon, const Color& bottom,
                                   float stars = 0.0f, std::string name = "Sky");

  private:
    std::string name_;
    ShaderPtr shader_;
    uint64_t id_;
    int renderQueue_ = -1;
    int blend_ = -1;
    int cull_ = -1;
    uint32_t version_ = 1;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, TexturePtr, std::less<>> textures_;
};

}  // namespace eng
