/*
 * Checks what the UI draws without a renderer, at three levels. Single graphics fill a mesh in
 * their own local units, whose bounds, area and texture coordinates are measured. A draw list then
 * gathers all canvases into commands, where order, batching, alpha and clipping are checked. Last,
 * a submitter passes that list to a fake target that counts uploads and draws. A draw list is a
 * snapshot, so a test must build it again after changing the scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/resources.h"
#include "engine/text/rtl_text.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/sprites.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_draw_submit.h"
#include "engine/ui/ui_effect.h"
#include "engine/ui/ui_texture.h"
#include "ui_test_fixture.h"

namespace eng::testing {
namespace {

// Area covered by a mesh's triangles.
float area(const UiMesh& m) {
    float a = 0;
    // Testing i + 2 skips an incomplete last triangle and gives 0 for an empty mesh.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vector2 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
                r = m.vertices[m.indices[i + 2]].position;
        // The cross product is signed: counter-clockwise triangles add and clockwise ones
        // subtract. A sum that matches the expected area therefore vouches for the winding as well
        // as the coverage.
        a += ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

// Gives each test an empty canvas to put graphics on, and a way to look at one graphic's mesh
// without building a whole draw list.
class DrawingTest : public UiTest {
  protected:
    SceneObject* canvas = nullptr;
    void SetUp() override {
        // The base set-up has to come first, since the canvas is created on top of what it
        // prepares.
        UiTest::SetUp();
        canvas = UiFactory::canvas("UI Canvas");
    }
    // Starts from an empty mesh on each call, so changes made to the graphic between two calls
    // show up in full. Positions are relative to the graphic's centre: a 200 wide image spans -100
    // to 100.
    UiMesh meshOf(Graphic* g) {
        UiMesh m;
        g->populateMesh(m, UiMeshContext{});
        return m;
    }
};

TEST_F(DrawingTest, FilledImagesCoverTheirFillAmount) {
    Image* bar = UiFactory::image("green", canvas, {0, 0}, {200, 40}, "UI/Sprites/white");
    bar->type = Image::Type::Filled;
    bar->setFillAmount(0.5f);
    UiMesh m = meshOf(bar);
    Rect b = m.bounds();
    EXPECT_NEAR(b.x, -100, 1e-4f);
    EXPECT_NEAR(b.width, 100, 1e-4f);  // half the width, from the left
    EXPECT_NEAR(b.height, 40, 1e-4f);
    // The same half now hangs on the right edge, so it spans 0 to 100 instead of -100 to 0.
    bar->fillOrigin = Image::Right;
    EXPECT_NEAR(meshOf(bar).bounds().x, 0, 1e-4f);
    bar->fillMethod = Image::FillMethod::Vertical;
    bar->fillOrigin = Image::Bottom;
    // A quarter of the 40 units of height leaves 10.
    bar->setFillAmount(0.25f);
    EXPECT_NEAR(meshOf(bar).bounds().height, 10, 1e-4f);
    // Negative amounts are clamped to 0, and an empty fill makes no triangles at all.
    bar->setFillAmount(-2.0f);
    EXPECT_TRUE(meshOf(bar).indices.empty());
    bar->setFillAmount(std::nanf(""));  // ignored
    // Still the 0 left by the clamped -2.
    EXPECT_EQ(bar->fillAmount(), 0.0f);

    // A countdown ring: the pie covers its share of the square, for every origin.
    Image* ring = UiFactory::image("ring", canvas, {0, 0}, {100, 100}, "UI/Sprites/ring_thick");
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    // Goes through the four possible starting sides; the covered area must not depend on which one
    // is used.
    for (int origin = 0; origin < 4; ++origin) {
        ring->fillOrigin = origin;
        for (float f : {0.1f, 0.25f, 0.6f, 1.0f}) {
            ring->setFillAmount(f);
            UiMesh rm = meshOf(ring);
            float a = area(rm);
            // Counter-clockwise triangles only; a quarter is exactly a quarter of the square.
            EXPECT_GT(a, 0);
            // A right-angled wedge from the centre of a square cuts off exactly a quarter,
            // whichever way it points, so these two amounts can be checked tightly.
            if (f == 0.25f || f == 1.0f) {
                EXPECT_NEAR(a, 10000 * f, 1.0f);
            } else {
                // Equal angles do not cover equal areas in a square, as the corners reach further
                // out. Measured from the middle of a side, 0.1 is 36 degrees and covers 0.5 * 50 *
                // 50 * tan(36) = about 908 rather than 1000, hence the margin of 1200.
                EXPECT_NEAR(a, 10000 * f, 10000 * 0.12f);
            }
        }
    }
    // Texture coordinates follow the position inside the sprite.
    ring->setFillAmount(1.0f);
    // The sprite is one part of a shared texture; coordinates outside its own range would show its
    // neighbours.
    SpriteUv uv = ring->sprite()->uv();
    // The loop runs over a member of a temporary mesh. Binding it to the range reference keeps the
    // whole mesh alive until the loop ends.
    for (const UiMeshVertex& v : meshOf(ring).vertices) {
        EXPECT_GE(v.uv.x, uv.u0 - 1e-5f);
        EXPECT_LE(v.uv.x, uv.u1 + 1e-5f);
    }
}

TEST_F(DrawingTest, SlicedImagesKeepTheirBorders) {
    Image* panel = UiFactory::image("panel", canvas, {0, 0}, {300, 120}, "UI/Sprites/panel_rounded");
    // Nothing here asked for slicing: the factory chose the type, and the checks below depend on
    // it.
    ASSERT_EQ(panel->type, Image::Type::Sliced);
    UiMesh m = meshOf(panel);
    EXPECT_EQ(m.indices.size(), 9u * 6u);
    // The nine quads together cover the rectangle once, with neither gaps nor overlaps.
    EXPECT_NEAR(area(m), 300 * 120, 1e-2f);
    // The corner quad is 24 x 24 whatever the size.
    const UiMeshVertex& corner = m.vertices[2];
    // Vertex 2 is the inner corner of the lower left quad: 24 in from the left edge at -150 and 24
    // up from the bottom edge at -60.
    EXPECT_NEAR(corner.position.x, -150 + 24, 1e-4f);
    EXPECT_NEAR(corner.position.y, -60 + 24, 1e-4f);
    // Smaller than its borders: they shrink to fit.
    RectTransform::of(panel->gameObject())->setSizeDelta({30, 30});
    // Two borders of 24 need 48 units, more than the 30 available; unless they shrink, the panel
    // would stick out of its rectangle.
    EXPECT_NEAR(meshOf(panel).bounds().width, 30, 1e-4f);
    RectTransform::of(panel->gameObject())->setSizeDelta({300, 120});
    panel->fillCenter = false;
    // Only the middle quad goes away; the eight border quads remain.
    EXPECT_EQ(meshOf(panel).indices.size(), 8u * 6u);
}

TEST_F(DrawingTest, CodeSpritesAreRegisteredAndDrawn) {
    for (const char* name : {"white", "panel_rounded", "button", "circle", "ring", "star", "arrow", "plus",
                             "cross", "gear", "pause", "bullet", "grenade", "heart", "coin"}) {
        SCOPED_TRACE(name);
        auto s = Resources::load<Sprite>(std::string("UI/Sprites/") + name);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->valid());
        // Some texels are opaque and (except the white block) some are clear.
        UiTexture* t = UiTextures::get(s->texture);
        int opaque = 0, clear = 0;
        for (int y = 0; y < s->rect.height; ++y)
            for (int x = 0; x < s->rect.width; ++x) {
                // Four bytes per texel with alpha last. For a sprite at (10, 20) on a texture 256
                // wide, texel (1, 2) is (22 * 256 + 11) * 4 + 3 = byte 22575.
                uint8_t a = t->pixels()[((static_cast<int>(s->rect.y) + y) * t->width() +
                                         static_cast<int>(s->rect.x) + x) *
                                            4 +
                                        3];
                opaque += a == 255;
                clear += a == 0;
            }
        // More than a twentieth of the area must be solid, which a blank or barely painted sprite
        // would fail.
        EXPECT_GT(opaque, s->rect.width * s->rect.height / 20);
        // Wrapped in a std::string because comparing two char pointers would compare addresses,
        // not text.
        if (std::string(name) != "white") {
            EXPECT_GT(clear, 0);
        }
    }
    Image img;
    img.setSprite("UI/Sprites/no_such_sprite");  // logged, no sprite
    EXPECT_FALSE(img.sprite());
}

TEST_F(DrawingTest, SpriteAtlasPacksApartAndRefusesWhatDoesNotFit) {
    SpriteAtlas atlas("test", 64, 64);
    std::vector<uint8_t> red(20 * 20 * 4, 255);
    SpritePtr a = atlas.add("a", 20, 20, red);
    SpritePtr b = atlas.add("b", 20, 20, red);
    ASSERT_TRUE(a && b);
    // At least two texels stay free between neighbours, so a at x = 0 means b starts at 22 or
    // later.
    EXPECT_GE(b->rect.x, a->rect.x + a->rect.width + 2);
    // 100 texels can never fit across a 64 wide atlas, so the add returns no sprite.
    EXPECT_FALSE(atlas.add("big", 100, 10, std::vector<uint8_t>(100 * 10 * 4)));
    // A 4 x 4 picture needs 64 bytes, but red holds 1600.
    EXPECT_FALSE(atlas.add("bad", 4, 4, red));  // wrong buffer size
    // The refused pictures left the existing entries alone.
    EXPECT_EQ(atlas.find("b"), b);
}

TEST_F(DrawingTest, APictureAddedForLaterIsPaintedOnceWhenThePixelsAreRead) {
    SpriteAtlas atlas("later", 64, 64);
    int painted = 0;
    // Makes a painter that counts its runs and returns an 8 x 8 picture with v in every byte. The
    // count is held by reference, so painted must outlive the atlas's use of the painters.
    auto solid = [&painted](uint8_t v) {
        return [&painted, v] {
            ++painted;
            return std::vector<uint8_t>(8 * 8 * 4, v);
        };
    };
    SpritePtr a = atlas.addLater("a", 8, 8, solid(200));
    SpritePtr bad = atlas.addLater("bad", 4, 4, solid(90));  // paints an 8 x 8 picture
    ASSERT_TRUE(a && bad);
    EXPECT_EQ(painted, 0);  // placed, not painted
    // A picture added at once after it still lands over the same texture.
    SpritePtr b = atlas.add("b", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 50));
    // Adding finished pixels has already run both waiting painters, including the one whose result
    // does not fit.
    EXPECT_EQ(painted, 2);
    const std::vector<uint8_t>& px = atlas.texture().pixels();
    // Reads the first byte of the sprite's first texel; the factor 64 is the atlas width.
    auto at = [&](const SpritePtr& s) {
        return px[(static_cast<size_t>(s->rect.y) * 64 + static_cast<size_t>(s->rect.x)) * 4];
    };
    EXPECT_EQ(at(a), 200);
    EXPECT_EQ(at(b), 50);
    EXPECT_EQ(at(bad), 0);  // the wrong size left its place empty
    (void)atlas.texture().pixels();
    // Reading the pixels again runs no painter twice.
    EXPECT_EQ(painted, 2);
}

TEST_F(DrawingTest, DrawListMultipliesGroupAlphaAndClipsToMasks) {
    SceneObject* panel = UiFactory::object("panel", canvas, {0, 0}, {400, 400});
    auto* outer = panel->addComponent<CanvasGroup>();
    outer->setAlpha(0.5f);
    SceneObject* inner = UiFactory::object("inner", panel, {0, 0}, {400, 400});
    inner->addComponent<CanvasGroup>()->setAlpha(0.5f);
    Image* img = UiFactory::image("img", inner, {0, 0}, {100, 100}, "", Color{1, 0, 0, 0.8f});
    img->gameObject()->addComponent<UiEffect>()->setEffectFactor(1);
    Image* hidden = UiFactory::image("hidden", panel, {0, 0}, {10, 10});
    // This group makes its image fully transparent, so the image must add no vertices.
    hidden->gameObject()->addComponent<CanvasGroup>()->setAlpha(0);

    UiDrawList list;
    list.build();
    ASSERT_EQ(list.canvases.size(), 1u);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.vertices.size(), 4u);  // the hidden image is skipped
    // The alphas of both nested groups multiply with the image's own: 0.8 * 0.5 * 0.5 = 0.2, and
    // 0.2 * 255 = 51.
    EXPECT_EQ(list.vertices[0].a, static_cast<uint8_t>(std::lround(0.8f * 0.25f * 255)));
    EXPECT_EQ(list.vertices[0].r, 255);
    EXPECT_EQ(list.commands[0].effectFactor, 1.0f);
    // Vertices are pixels.
    EXPECT_NEAR(list.vertices[0].x, 590, 0.01f);
    // The image is 100 wide around the screen centre at (640, 360), so its first corner is at
    // (590, 310).
    EXPECT_NEAR(list.vertices[0].y, 310, 0.01f);

    // Under a mask the command carries the mask's pixel box; with no mask it has none.
    panel->addComponent<RectMask>();
    Screen::setResolution(2400, 1080);
    list.build();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_TRUE(list.commands[0].scissor);
    // The canvas now scales by 1080 / 720 = 1.5, so the 400 wide mask becomes 600 pixels, 300 on
    // each side of the new centre at 1200.
    EXPECT_NEAR(list.commands[0].scissorRect.x, 1200 - 300, 0.01f);
    EXPECT_NEAR(list.commands[0].scissorRect.width, 600, 0.01f);
    EXPECT_EQ(list.screenSize, (Vector2{2400, 1080}));
}

TEST_F(DrawingTest, CanvasesAreListedInDrawingOrder) {
    UiFactory::image("a", canvas, {}, {10, 10});
    SceneObject* top = UiFactory::canvas("Top", nullptr, RenderMode::ScreenSpaceOverlay, 3);
    UiFactory::image("b", top, {}, {10, 10});
    SceneObject* cam = UiFactory::canvas("Menu", nullptr, RenderMode::ScreenSpaceCamera, 10);
    UiFactory::image("c", cam, {}, {10, 10});
    SceneObject* world = UiFactory::canvas("HpBar", nullptr, RenderMode::WorldSpace);
    world->transform().setPosition({0, 2, 5});
    // Shrinks the 100 x 10 bar to 1 x 0.1 world units.
    world->transform().setLocalScale({0.01f, 0.01f, 0.01f});
    UiFactory::image("d", world, {}, {100, 10});
    UiDrawList list;
    list.build();
    ASSERT_EQ(list.canvases.size(), 4u);
    EXPECT_EQ(list.canvases[0].mode, RenderMode::WorldSpace);
    // The camera canvas has the highest sorting order, 10, yet comes before both overlays: the
    // mode is compared first, and the sorting order only among canvases of the same mode.
    EXPECT_EQ(list.canvases[1].mode, RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(list.canvases[2].sortingOrder, 0);
    EXPECT_EQ(list.canvases[3].sortingOrder, 3);
    // A second bar over another enemy joins the first one's entry and command.
    SceneObject* world2 = SceneObject::instantiate(world);
    world2->transform().setPosition({3, 2, 5});
    list.build();
    ASSERT_EQ(list.canvases.size(), 4u);
    EXPECT_EQ(list.canvases[0].commandCount, 1u);
    // Two bars of one quad each, at 6 indices per quad.
    EXPECT_EQ(list.commands[0].indexCount, 12u);
    // The world canvas stays in world units.
    const UiDrawCommand& wc = list.commands[list.canvases[0].firstCommand];
    // A command names a range of indices, and these in turn lead to the vertices, hence the double
    // look-up. The first vertex belongs to the bar at x = 0, half a unit from its middle; the
    // second bar would give 2.5 or 3.5.
    EXPECT_NEAR(list.vertices[list.indices[wc.firstIndex]].z, 5, 1e-4f);
    EXPECT_NEAR(std::fabs(list.vertices[list.indices[wc.firstIndex]].x), 0.5f, 1e-4f);
}

TEST_F(DrawingTest, NeighboursBatchByTextureWhileOverlapsKeepTheirOrder) {
    // Three labelled buttons in a row: all pictures in one command, all labels in another.
    for (int i = 0; i < 3; ++i)
        UiFactory::button("b" + std::to_string(i), canvas, {-300.0f + 300 * i, 0}, {200, 80}, "Go");
    UiDrawList list;
    list.build();
    // The buttons are 200 wide and 300 apart, so nothing overlaps between them and each texture
    // can be drawn in one go.
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].texture, UiSprites::atlas().textureId());
    EXPECT_EQ(list.commands[1].texture, kGlyphAtlasTexture);
    // A picture laid over the middle label is drawn after it.
    UiFactory::image("badge", canvas, {0, 0}, {30, 30}, "UI/Sprites/star");
    list.build();
    // The star uses the same texture as the first command but may not join it, or the label would
    // be drawn over it. It gets a command of its own with one quad.
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_EQ(list.commands[2].texture, UiSprites::atlas().textureId());
    EXPECT_EQ(list.commands[2].indexCount, 6u);
    // Off-screen graphics are left out.
    UiFactory::image("far", canvas, {5000, 0}, {30, 30});
    // The list still holds the previous build here, without the far image.
    size_t before = list.vertices.size();
    list.build();
    EXPECT_EQ(list.vertices.size(), before);
}

// Records what a renderer would be asked to do.
struct FakeTarget : UiDrawTarget {
    // Counted per texture id, so sprites and glyphs can be checked apart.
    std::map<int, int> fullUploads, partialUploads;
    size_t draws = 0, triangles = 0;
    // Starts true and stays false after the first bad index, so one check at the end covers all
    // draws.
    bool indicesInRange = true;
    void setTexture(int id, int, int, bool, const uint8_t*) override { ++fullUploads[id]; }
    void updateTexture(int id, int, int, int, int, const uint8_t*, int) override { ++partialUploads[id]; }
    // Indices must be smaller than n, the number of vertices handed over with the same call.
    void draw(const UiDrawCommand&, const UiVertex*, size_t n, const uint32_t* idx, size_t count) override {
        ++draws;
        triangles += count / 3;
        for (size_t i = 0; i < count; ++i) indicesInRange = indicesInRange && idx[i] < n;
    }
};

TEST_F(DrawingTest, SubmitterUploadsTexturesOnceAndSendsEveryCommand) {
    UiFactory::button("play", canvas, {0, 0}, {200, 80}, "Play");
    UiDrawList list;
    list.build();
    UiDrawSubmitter submitter;
    FakeTarget target;
    submitter.submit(list, target);
    // The submitter remembers what it has uploaded, which is why the same one is used throughout
    // the test.
    const int sprites = UiSprites::atlas().textureId();
    EXPECT_EQ(target.fullUploads[sprites], 1);
    EXPECT_EQ(target.fullUploads[kGlyphAtlasTexture], 1);
    EXPECT_EQ(target.draws, list.commands.size());
    EXPECT_EQ(target.triangles, list.triangleCount());
    EXPECT_TRUE(target.indicesInRange);
    // Nothing changed: no uploads. New glyphs: only the changed part of the atlas.
    submitter.submit(list, target);
    EXPECT_EQ(target.fullUploads[sprites], 1);
    EXPECT_EQ(target.fullUploads[kGlyphAtlasTexture], 1);
    // Characters and a size not used before force new glyphs into the atlas. The list must be
    // rebuilt for them to be laid out.
    UiFactory::text("new", canvas, {0, 200}, {400, 60}, "Zq7@#", 41);
    list.build();
    submitter.submit(list, target);
    EXPECT_EQ(target.fullUploads[kGlyphAtlasTexture], 1);
    EXPECT_EQ(target.partialUploads[kGlyphAtlasTexture], 1);
    // After a reset nothing counts as uploaded, so the next submit sends the full textures again.
    submitter.reset();
    submitter.submit(list, target);
    EXPECT_EQ(target.fullUploads[sprites], 2);
}

// Adds text labels to the drawing set-up. Labels sit at the canvas centre, so their local
// rectangle is symmetrical around 0.
class TextTest : public DrawingTest {
  protected:
    Text* label(const std::string& s, Vector2 size = {400, 100}) {
        return UiFactory::text("Text", canvas, {0, 0}, size, s, 32);
    }
};

TEST_F(TextTest, MeasuresLatinCjkAndPersian) {
    // Text widgets expect right-to-left text already turned into display order, so the conversion
    // happens before the label is made.
    const std::string persian = text::rtlToDisplay("سطح ");
    struct Case {
        std::string text;
    };
    for (const std::string& s : {std::string("Level 12"), std::string("历史最高层数"), persian}) {
        SCOPED_TRACE(s);
        Text* t = label(s);
        float w = t->preferredWidth();
        EXPECT_GT(w, 16.0f);
        // At size 32, eight characters of full width would take 256 units, and none of the three
        // samples should reach that.
        EXPECT_LT(w, 32.0f * 8);
        EXPECT_GT(t->preferredHeight(), 30.0f);
        UiMesh m;
        t->populateMesh(m, UiMeshContext{});
        EXPECT_EQ(m.texture, kGlyphAtlasTexture);
        EXPECT_FALSE(m.indices.empty());
        t->gameObject()->destroyImmediate();
    }
    // CJK wraps between characters at the label's width.
    Text* cjk = label("开始游戏排行榜武器库设置商城", {100, 400});
    // There are no spaces to break at. With characters about 32 units wide, three fit into 100, so
    // the 14 characters need around five lines.
    EXPECT_GE(cjk->layout().paragraph.lines.size(), 4u);
}

TEST_F(TextTest, DrawsTheStringInTheOrderGiven) {
    // Display-order Persian comes out left to right as given: glyph clusters only grow.
    std::string display = text::rtlToDisplay("هر سلاحی");
    Text* t = label(display);
    Text::Layout lay = t->layout();
    ASSERT_EQ(lay.visibleLines, 1u);
    const auto& glyphs = lay.paragraph.lines[0].line.glyphs;
    // Makes sure the loop below has neighbours to compare.
    ASSERT_GT(glyphs.size(), 3u);
    for (size_t i = 1; i < glyphs.size(); ++i) {
        EXPECT_GE(glyphs[i].x, glyphs[i - 1].x);
        // Equal neighbours are allowed because several glyphs can belong to one cluster. A falling
        // cluster would mean the text had been reordered a second time.
        EXPECT_GE(glyphs[i].cluster, glyphs[i - 1].cluster);
    }
}

TEST_F(TextTest, AlignsTruncatesAndFits) {
    Text* t = label("Ready", {400, 100});
    t->alignment = TextAnchor::UpperLeft;
    // A lambda called on the spot keeps this mesh apart from the m used for the second alignment.
    Rect upperLeft = [&] {
        UiMesh m;
        t->populateMesh(m, UiMeshContext{});
        return m.bounds();
    }();
    EXPECT_NEAR(upperLeft.x, -200, 4.0f);
    // The label's top edge is at 50, and 12 units are left for the space above the letters.
    EXPECT_GT(upperLeft.y + upperLeft.height, 50 - 12);
    t->alignment = TextAnchor::LowerRight;
    UiMesh m;
    t->populateMesh(m, UiMeshContext{});
    EXPECT_NEAR(m.bounds().x + m.bounds().width, 200, 4.0f);
    EXPECT_LT(m.bounds().y, -50 + 12);

    // Lines that do not fit are dropped; overflow keeps them.
    t->setText("one two three four five six seven eight nine ten");
    RectTransform::of(t->gameObject())->setSizeDelta({120, 80});
    // Ten words in a 120 wide box at size 32 wrap into more lines than 80 units of height can
    // show.
    EXPECT_LT(t->layout().visibleLines, t->layout().paragraph.lines.size());
    t->verticalOverflow = Text::VerticalOverflow::Overflow;
    EXPECT_EQ(t->layout().visibleLines, t->layout().paragraph.lines.size());
    // A rectangle shorter than one line (a tall script) still shows that line.
    t->verticalOverflow = Text::VerticalOverflow::Truncate;
    RectTransform::of(t->gameObject())->setSizeDelta({1000, 10});
    EXPECT_EQ(t->layout().visibleLines, 1u);
    // Returns to the box that the text overflows at size 32, so that best fit has something to do.
    RectTransform::of(t->gameObject())->setSizeDelta({120, 80});
    t->verticalOverflow = Text::VerticalOverflow::Overflow;

    // Best fit shrinks the size until the text fits.
    t->bestFit = true;
    t->bestFitMinSize = 8;
    t->bestFitMaxSize = 60;
    int size = t->resolvedFontSize();
    // The text was too tall at 32, so the chosen size must lie below it although up to 60 is
    // allowed.
    EXPECT_LT(size, 32);
    EXPECT_GE(size, 8);
    EXPECT_LE(t->layout().paragraph.height, 80.01f);

    // Rich-text colour reaches the glyphs.
    t->bestFit = false;
    t->setText("<color=#ff0000>red</color> plain");
    // The mesh m is filled a second time. A red first vertex also shows that the white glyphs from
    // before are gone.
    t->populateMesh(m, UiMeshContext{});
    EXPECT_EQ(m.vertices.front().color, Color::red());
    EXPECT_EQ(m.vertices.back().color, Color::white());
}

}  // namespace
}  // namespace eng::testing
