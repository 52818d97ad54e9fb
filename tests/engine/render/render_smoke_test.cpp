// Draws a small scene and an interface panel through the offscreen video
// driver (no display needed) and checks the pictures are really there.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/blob_shadow.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/mesh_filter.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/particle_system.h"
#include "engine/gfx/render_settings.h"
#include "engine/gfx/screen.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_input_source.h"
#include "engine/render/window.h"

using namespace eng;

namespace {
constexpr int kWidth = 480, kHeight = 270;
constexpr int kWeaponLayer = 8;

// A box with one colour per face, wound clockwise seen from outside.
MeshPtr box(const Vector3& size, const Color& c) {
    auto m = std::make_shared<Mesh>();
    m->name = "box";
    Vector3 h = size * 0.5f;
    auto face = [&](Vector3 n, Vector3 u, Vector3 v, float shade) {
        Vector3 centre = Vector3::scale(n, h);
        Vector3 du = Vector3::scale(u, h), dv = Vector3::scale(v, h);
        Vector3 p[4] = {centre - du - dv, centre - du + dv, centre + du + dv, centre + du - dv};
        // Keep the winding clockwise as seen from outside (normal = cross(b - a, c - a)).
        if (Vector3::dot(Vector3::cross(p[1] - p[0], p[2] - p[0]), n) < 0) std::swap(p[1], p[3]);
        uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (const Vector3& q : p) {
            m->positions.push_back(q);
            m->colors.push_back({c.r * shade, c.g * shade, c.b * shade, 1});
        }
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    };
    face({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 1.0f);
    face({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 0.6f);
    face({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.9f);
    face({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.9f);
    face({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0.8f);
    face({0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0.8f);
    m->computeFlatNormals();
    return m;
}

MeshRenderer* place(const char* name, MeshPtr mesh, MaterialPtr mat, const Vector3& pos, bool isStatic,
                    SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::create(name, parent);
    o->transform().setLocalPosition(pos);
    o->addComponent<MeshFilter>(std::move(mesh));
    auto* r = o->addComponent<MeshRenderer>(std::move(mat));
    r->setStatic(isStatic);
    return r;
}

bool isReddish(const Color& c) {
    return c.r > 0.35f && c.r > c.g * 1.6f && c.r > c.b * 1.6f;
}

class RenderSmoke : public ::testing::TestWithParam<bool> {
  protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    void SetUp() override {
        Screen::reset();
        WindowConfig cfg;
        cfg.width = kWidth;
        cfg.height = kHeight;
        cfg.gles = GetParam();
        cfg.resizable = false;
        if (!window.open(cfg))
            GTEST_SKIP()
                << "no GL context could be created here (" << window.error()
                << "); the renderer smoke test needs SDL's offscreen driver with EGL (mesa llvmpipe)";
        if (GetParam() && !window.isGles()) GTEST_SKIP() << "this machine gives no GLES 3.0 context";
        engine = std::make_unique<Engine>();
        renderer = &engine->system<Renderer>();
        ASSERT_TRUE(renderer->attach(window)) << "the shaders did not build on " << window.glVersion();
        outDir = std::filesystem::temp_directory_path() / "vs_render_smoke";
        std::filesystem::create_directories(outDir);
    }

    void TearDown() override {
        engine.reset();
        window.close();
        Screen::reset();
    }

    Camera* buildScene() {
        RenderSettings& rs = RenderSettings::get();
        SceneObject* sun = SceneObject::create("Directional Light");
        sun->addComponent<Light>(LightType::Directional);
        rs.applyLook(SceneLook::day(), false);

        auto ground = Material::create("Standard", Color::hex(0x6f8f4e), "Ground");
        auto stone = Material::create("Standard", Color::hex(0xb8b0a0), "Stone");
        auto red = Material::create("Standard", Color::hex(0xd03028), "Red");
        place("Ground", box({200, 0.2f, 200}, Color::white()), ground, {0, -0.1f, 0}, true);
        for (int i = 0; i < 6; ++i)
            place("Wall", box({3, 4, 3}, Color::white()), stone, {-12.0f + i * 5.0f, 2, 22}, true);
        redBox = place("Red Box", box({2, 2, 2}, Color::white()), red, {0, 1, 8}, false);
        redBox->gameObject()->addComponent<BlobShadow>(1.8f)->offset = {0, -1, 0};  // origin at the centre
        for (int i = 0; i < 3; ++i)
            place("Crate", box({1, 1, 1}, Color::hex(0xc8903a)), Material::create("Standard"),
                  {-4.0f + i * 1.5f, 0.5f, 6}, false);

        SceneObject* fx = SceneObject::create("Sparks");
        fx->transform().setPosition({3, 0.5f, 7});
        fx->transform().setEulerAngles({-90, 0, 0});
        auto* ps = fx->addComponent<ParticleSystem>();
        ps->material = Material::create("Particles/Additive", Color{1, 0.8f, 0.3f, 1});
        ps->bursts = {{0, 40}};
        ps->startSpeed = 3;
        ps->startSize = 0.3f;
        ps->startLifetime = 2;
        ps->play();  // again, now that the burst is set

        SceneObject* camObj = SceneObject::create("Main Camera");
        camObj->setTag("MainCamera");
        camObj->transform().setPosition({0, 3, -2});
        camObj->transform().setEulerAngles({12, 0, 0});
        auto* cam = camObj->addComponent<Camera>();
        cam->cullingMask = ~(1u << kWeaponLayer);
        return cam;
    }

    std::string out(const char* name) const { return (outDir / name).string(); }

    Window window;
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
    MeshRenderer* redBox = nullptr;
    std::filesystem::path outDir;
};

TEST_P(RenderSmoke, SceneAndInterfacePanelAreDrawn) {
    Camera* cam = buildScene();
    // A panel in the lower left and a coverage texture like the glyph atlas.
    const Rect panel{20, 20, 160, 90};
    const Color panelColour{0.1f, 0.2f, 0.9f, 1};
    std::vector<uint8_t> coverage(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) coverage[y * 16 + x] = ((x / 4 + y / 4) % 2) ? 255 : 0;
    renderer->sprites().setTexture(7, 16, 16, PixelFormat::Alpha8, coverage.data());
    bool drawPanel = false;
    renderer->setOverlayDrawer([&](SpriteBatcher& s, int w, int h) {
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        if (!drawPanel) return;
        s.rect(panel, panelColour);
        s.quad(7, {panel.x + 10, panel.y + 10, 32, 32}, {0, 0, 1, 1}, Color::white());
        s.setScissor({300, 200, 20, 20});
        s.rect({280, 180, 100, 100}, Color{1, 1, 0, 1});  // only a 20 x 20 corner shows
        s.clearScissor();
        // A world-space quad (a canvas above an enemy) at x = -6, 3 m up, 10 m ahead.
        s.setWorldView(cam->viewProjectionMatrix());
        const Color tag{0, 1, 0, 1};
        const Vertex2D q[4] = {{{-6.5f, 2.5f}, {0, 1}, tag, 10},
                               {{-6.5f, 3.5f}, {0, 0}, tag, 10},
                               {{-5.5f, 3.5f}, {1, 0}, tag, 10},
                               {{-5.5f, 2.5f}, {1, 1}, tag, 10}};
        const uint32_t qi[6] = {0, 1, 2, 2, 3, 0};
        s.draw(SpriteBatcher::kNoTexture, q, 4, qi, 6);
        s.setScreenView();
    });
    engine->run(3);

    RgbaImage scene = renderer->capture();
    ASSERT_EQ(scene.width, kWidth);
    ASSERT_EQ(scene.height, kHeight);
    ASSERT_TRUE(scene.writePng(out(GetParam() ? "scene_gles.png" : "scene.png")));
    double mean = 0, variance = 0;
    scene.stats(0, 0, kWidth, kHeight, mean, variance);
    EXPECT_GT(variance, 150.0) << "the picture is nearly flat (mean " << mean << ")";
    // Sky at the top: blue above, lighter toward the horizon.
    Color top = scene.pixel(kWidth / 2, 2);
    EXPECT_GT(top.b, top.r);
    EXPECT_GT(top.b, 0.4f);
    // Ground at the bottom corners: green-ish and lit.
    Color ground = scene.pixel(8, kHeight - 4);
    EXPECT_GT(ground.g, ground.b);
    EXPECT_GT(ground.g, 0.15f);
    // The red box where the camera projects it.
    Vector3 sp = cam->worldToScreenPoint({0, 1.2f, 7.0f});
    Color boxPixel = scene.pixel(static_cast<int>(sp.x), kHeight - 1 - static_cast<int>(sp.y));
    EXPECT_TRUE(isReddish(boxPixel)) << boxPixel.r << " " << boxPixel.g << " " << boxPixel.b;
    const FrameStats& st = renderer->stats();
    EXPECT_GT(st.drawCalls, 0);
    EXPECT_LT(st.drawCalls, 20);
    EXPECT_GT(st.triangles, 50);
    EXPECT_EQ(st.interfaceDrawCalls, 0);
    EXPECT_GT(st.particles, 0);
    EXPECT_TRUE(redBox->isVisible());

    drawPanel = true;
    RgbaImage withUi = renderer->capture();
    ASSERT_TRUE(withUi.writePng(out(GetParam() ? "scene_ui_gles.png" : "scene_ui.png")));
    // Image rows run from the top; the panel is placed from the bottom.
    auto at = [&](float x, float y) {
        return withUi.pixel(static_cast<int>(x), kHeight - 1 - static_cast<int>(y));
    };
    Color inside = at(panel.x + panel.width - 10, panel.y + panel.height - 10);
    EXPECT_NEAR(inside.r, panelColour.r, 0.02f);
    EXPECT_NEAR(inside.g, panelColour.g, 0.02f);
    EXPECT_NEAR(inside.b, panelColour.b, 0.02f);
    // The coverage checker: one square drawn in white, its neighbour lets the panel through.
    // Texels 4-7 of the top row (pixels 8-15 of the quad) are covered, texels 0-3 are not.
    Color on = at(panel.x + 10 + 12, panel.y + 10 + 32 - 2);
    Color off = at(panel.x + 10 + 4, panel.y + 10 + 32 - 2);
    EXPECT_GT(on.r, 0.9f);
    EXPECT_NEAR(off.b, panelColour.b, 0.05f);
    // Scissored: inside the cut the yellow shows, outside it the scene does.
    Color cut = at(310, 210);
    EXPECT_GT(cut.r, 0.9f);
    EXPECT_GT(cut.g, 0.9f);
    EXPECT_LT(cut.b, 0.1f);
    Color outside = at(290, 190);
    Color sceneThere = scene.pixel(290, kHeight - 1 - 190);
    EXPECT_NEAR(outside.r, sceneThere.r, 0.02f);
    // Split where the texture, the scissor or the view changes.
    EXPECT_EQ(renderer->stats().interfaceDrawCalls, 4);
    Vector3 tagAt = cam->worldToScreenPoint({-6, 3, 10});
    Color tagPixel = at(tagAt.x, tagAt.y);
    EXPECT_GT(tagPixel.g, 0.9f);
    EXPECT_LT(tagPixel.r, 0.1f);

    // Outside the panel the picture is the scene.
    Color away = at(kWidth - 5.0f, kHeight - 5.0f);
    Color awayScene = scene.pixel(kWidth - 5, 4);
    EXPECT_NEAR(away.g, awayScene.g, 0.02f);

    std::string file = out(GetParam() ? "screenshot_gles.png" : "screenshot.png");
    std::filesystem::remove(file);
    ASSERT_TRUE(renderer->screenshot(file));
    std::ifstream png(file, std::ios::binary);
    char sig[8] = {};
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // A path that cannot be written is refused.
    std::ofstream(out("blocker")) << "x";
    EXPECT_FALSE(renderer->screenshot(out("blocker") + "/shot.png"));
}

TEST_P(RenderSmoke, WeaponCameraDrawsOverTheWorld) {
    Camera* cam = buildScene();
    // A wall right in front of the main camera would hide anything in the world behind it.
    place("Near Wall", box({6, 6, 0.5f}, Color::white()), Material::create("Standard", Color::hex(0x404040)),
          {0, 3, 1}, false);
    SceneObject* weaponCamObj = SceneObject::create("Weapon Camera", cam->gameObject());
    auto* weaponCam = weaponCamObj->addComponent<Camera>();
    weaponCam->clearFlags = CameraClearFlags::Depth;
    weaponCam->depth = 1;
    weaponCam->cullingMask = 1u << kWeaponLayer;
    weaponCam->nearClipPlane = 0.05f;
    auto gun = Material::create("Unlit/Color", Color{1, 0, 1, 1}, "Gun");
    // The weapon sits 0.6 m ahead of the camera, inside the wall as far as depth goes.
    MeshRenderer* weapon = place("Weapon", box({0.3f, 0.3f, 0.8f}, Color::white()), gun, {0.25f, -0.2f, 0.9f},
                                 false, weaponCamObj);
    weapon->gameObject()->setLayer(kWeaponLayer);
    engine->run(2);
    RgbaImage img = renderer->capture();
    ASSERT_TRUE(img.writePng(out(GetParam() ? "weapon_gles.png" : "weapon.png")));
    Vector3 sp = weaponCam->worldToScreenPoint(weapon->transform().position());
    Color c = img.pixel(static_cast<int>(sp.x), kHeight - 1 - static_cast<int>(sp.y));
    EXPECT_GT(c.r, 0.7f);  // the box's faces are shaded 0.6 to 1
    EXPECT_LT(c.g, 0.2f);
    EXPECT_GT(c.b, 0.7f);
    // The main camera does not draw the weapon layer: without the weapon camera it is gone.
    weaponCam->setEnabled(false);
    RgbaImage without = renderer->capture();
    Color w = without.pixel(static_cast<int>(sp.x), kHeight - 1 - static_cast<int>(sp.y));
    EXPECT_LT(w.r, 0.5f);
}

TEST_P(RenderSmoke, MapGeometryStaysWithinTheDrawCallBudget) {
    buildScene();
    // A battle-sized map: 600 static pieces in four materials, 12 enemies of 12 parts each.
    MaterialPtr mats[4] = {Material::create("Standard", Color::hex(0x998877)),
                           Material::create("Standard", Color::hex(0x667788)),
                           Material::create("Standard", Color::hex(0x887755)),
                           Material::create("Standard", Color::hex(0x556644))};
    MeshPtr piece = box({1.5f, 2, 1.5f}, Color::white());
    MeshRenderer* inView = nullptr;
    for (int i = 0; i < 600; ++i) {
        MeshRenderer* r =
            place("Prop", piece, mats[i % 4], {-60.0f + (i % 30) * 4.0f, 1, 10.0f + (i / 30) * 4.0f}, true);
        if (i == 15) inView = r;  // straight ahead at x = 0
    }
    MaterialPtr skin = Material::create("Standard", Color::hex(0xe0b090));
    MaterialPtr cloth = Material::create("Standard", Color::hex(0x405a30));
    MeshPtr part = box({0.3f, 0.4f, 0.3f}, Color::white());
    for (int e = 0; e < 12; ++e) {
        SceneObject* enemy = SceneObject::create("Enemy");
        enemy->transform().setPosition({-8.0f + e * 1.5f, 0, 12});
        enemy->addComponent<BlobShadow>();
        for (int p = 0; p < 12; ++p)
            place("Part", part, p % 3 ? cloth : skin, {0.0f, 0.2f + p * 0.15f, 0}, false, enemy);
    }
    engine->run(2);
    const FrameStats& st = renderer->stats();
    EXPECT_LT(st.drawCalls, 150);
    EXPECT_LE(st.dynamicBatches, 6);
    EXPECT_GT(st.staticBatches, 0);
    EXPECT_GT(st.renderersCulled + st.renderersDrawn, 12 * 12);
    RgbaImage img = renderer->capture();
    ASSERT_TRUE(img.writePng(out(GetParam() ? "budget_gles.png" : "budget.png")));

    // Hiding a part of the map rebuilds the batches without it.
    int before = renderer->stats().triangles;
    inView->gameObject()->setActive(false);
    engine->run(1);
    EXPECT_LT(renderer->stats().triangles, before);
}

TEST_P(RenderSmoke, WindowEventsReachTheInputRecord) {
    auto& input = engine->system<InputSystem>();
    input.setSource(std::make_unique<SdlInputSource>(window, false));
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = SDL_PRESSED;
    ev.button.windowID = SDL_GetWindowID(window.sdlWindow());
    ev.button.x = 100;
    ev.button.y = 70;  // from the top of the window
    SDL_PushEvent(&ev);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.windowID = ev.button.windowID;
    SDL_PushEvent(&key);
    engine->step(1 / 60.0f);
    EXPECT_TRUE(Input::getKeyDown("escape"));
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::getTouch(0);
    EXPECT_EQ(t.type, TouchType::Mouse);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(t.position.x, 100);
    EXPECT_FLOAT_EQ(t.position.y, kHeight - 70);
}

INSTANTIATE_TEST_SUITE_P(Api, RenderSmoke, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles30" : "Gl33"; });

}  // namespace
