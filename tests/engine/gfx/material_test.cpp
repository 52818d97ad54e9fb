/*
 * Checks materials, their shaders and the textures they hold. A material keeps its properties by
 * name, and its version rises when they are set; copies get their own identity and values, while
 * shared materials are looked up by path and handed out as one object. The texture test covers the
 * clipping of partial updates and the dirty rectangle that records them.
 */
#include "engine/gfx/material.h"

#include <gtest/gtest.h>

#include "engine/core/resources.h"

using namespace eng;

TEST(Material, NamedPropertiesKeepTheirValuesAndFallBack) {
    Material m("Shader/Flowlight", "flow");
    EXPECT_EQ(m.shader()->name, "Shader/Flowlight");
    EXPECT_EQ(m.shader()->kind, ShaderKind::Flowlight);
    EXPECT_FALSE(m.hasProperty("_MoveSpeed"));
    EXPECT_FLOAT_EQ(m.getFloat("_MoveSpeed", 3.0f), 3.0f);

    // The version is compared only as "greater", so the test doesn't fix how many steps a setter
    // adds.
    uint32_t v0 = m.version();
    m.setFloat("_MoveSpeed", 12.0f);
    m.setFloat("_MoveSpeed", 14.0f);
    m.setInt("_Count", 4);
    m.setColor("_FlowlightColor", {1, 0.5f, 0, 1});
    m.setVector("_Tiling", {2, 3, 0, 0});
    auto tex = std::make_shared<Texture>(4, 4);
    m.setTexture("_FlowTex", tex);
    EXPECT_GT(m.version(), v0);

    EXPECT_FLOAT_EQ(m.getFloat("_MoveSpeed"), 14.0f);
    EXPECT_EQ(m.getInt("_Count"), 4);
    EXPECT_EQ(m.getColor("_FlowlightColor"), (Color{1, 0.5f, 0, 1}));
    // Colours and vectors share one store.
    Vector4 asVector = m.getVector("_FlowlightColor");
    // Components match by position, so g = 0.5 reads back as y, and below the y = 3 of a vector
    // reads back as g.
    EXPECT_FLOAT_EQ(asVector.y, 0.5f);
    EXPECT_FLOAT_EQ(m.getColor("_Tiling").g, 3.0f);
    EXPECT_EQ(m.getTexture("_FlowTex"), tex);
    EXPECT_EQ(m.getTexture("_Missing"), nullptr);
    EXPECT_TRUE(m.hasProperty("_FlowTex"));
    EXPECT_EQ(m.color(), Color::white());  // main colour unset
}

TEST(Material, CopiesAreIndependentMaterials) {
    Material a("Standard", "body");
    a.setColor(Color::red());
    a.setFloat("_Gloss", 0.2f);
    Material b(a);
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(b.name(), "body");
    b.setColor(Color::blue());
    b.setFloat("_Gloss", 0.9f);
    EXPECT_EQ(a.color(), Color::red());
    EXPECT_FLOAT_EQ(a.getFloat("_Gloss"), 0.2f);
}

TEST(Material, QueueBlendAndShaderFallbacks) {
    Material unknown("No/Such Shader");
    // An unknown shader name yields the Standard shader, so shader() can still be dereferenced.
    EXPECT_EQ(unknown.shader()->name, "Standard");
    EXPECT_FALSE(unknown.transparent());
    EXPECT_EQ(unknown.blend(), BlendMode::Opaque);

    Material fx("Particles/Additive");
    EXPECT_TRUE(fx.transparent());
    EXPECT_EQ(fx.blend(), BlendMode::Additive);
    // Transparency follows the render queue, so an explicit Geometry queue overrides what the
    // shader asks for. Setting -1 removes the override and the shader's own queue counts again.
    fx.setRenderQueue(RenderQueue::Geometry);
    EXPECT_FALSE(fx.transparent());
    fx.setRenderQueue(-1);
    EXPECT_TRUE(fx.transparent());

    Material tex;
    tex.setMainTextureScale({2, 2});
    tex.setMainTextureOffset({0.5f, 0});
    EXPECT_EQ(tex.mainTextureScale(), (Vector2{2, 2}));
    EXPECT_EQ(tex.mainTextureOffset(), (Vector2{0.5f, 0}));
}

TEST(Material, SharedMaterialsByPath) {
    MaterialPtr a = Material::shared("Shader/Flowlight");
    MaterialPtr b = Material::shared("Shader/Flowlight");
    // The second lookup returns the same object, so a change made through one pointer is seen
    // through the other.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->shader()->kind, ShaderKind::Flowlight);
    // The name is the last segment of the path.
    EXPECT_EQ(a->name(), "Flowlight");

    auto registered = Material::create("Unlit/Color", Color::green(), "Coin");
    Resources::add<Material>("Materials/Coin", registered);
    // A material registered under the path is returned itself, with no new one built from the
    // path.
    EXPECT_EQ(Material::shared("Materials/Coin"), registered);

    Shader::installResources();
    auto s = Resources::load<Shader>("Shader/Flowlight");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, ShaderKind::Flowlight);
}

TEST(Texture, RegionsAreClippedAndTracked) {
    Texture t(8, 4, TextureFormat::R8);
    // Starts from an empty dirty rectangle, so that the one read below comes from updateRegion
    // alone.
    t.clearDirty();
    uint8_t block[3 * 3];
    for (int i = 0; i < 9; ++i) block[i] = static_cast<uint8_t>(10 + i);
    uint32_t v = t.version();
    // Hangs over the right and bottom edges: only the 2 x 2 inside part lands.
    t.updateRegion(6, 2, 3, 3, block, 3);
    EXPECT_GT(t.version(), v);
    EXPECT_EQ(t.dirtyRect().x, 6);
    EXPECT_EQ(t.dirtyRect().y, 2);
    EXPECT_EQ(t.dirtyRect().width, 2);
    EXPECT_EQ(t.dirtyRect().height, 2);
    // The source rows are 10 11 12, 13 14 15 and 16 17 18. Clipping keeps 10 11 and 13 14, so the
    // last texel (7, 3) must hold 14; a source stride cut down to the clipped width of 2 would put
    // 13 there.
    EXPECT_EQ(t.pixels()[2 * 8 + 6], 10);
    EXPECT_EQ(t.pixels()[3 * 8 + 7], 14);
    // Entirely outside: nothing changes.
    uint32_t v2 = t.version();
    t.updateRegion(20, 20, 3, 3, block, 3);
    EXPECT_EQ(t.version(), v2);

    Texture rgba(2, 2);
    rgba.setPixel(1, 0, {1, 0, 0, 1});
    rgba.setPixel(5, 5, {1, 1, 1, 1});  // ignored
    EXPECT_EQ(rgba.getPixel(1, 0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(rgba.getPixel(-1, 0), Color::clear());
    // Sizes are clamped to 1 through 8192 on each side, so a zero or huge request still gives a
    // usable texture.
    Texture huge(100000, 0);
    EXPECT_EQ(huge.width(), 8192);
    EXPECT_EQ(huge.height(), 1);
}
