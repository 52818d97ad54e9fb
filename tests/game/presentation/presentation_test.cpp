// The presentation utilities: the 1280 x 720 layout fitting, the log viewer's
// capture and cap, the frame counter, the flow light's material.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/screen.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_texture.h"
#include "game/presentation/adjust_canvas.h"
#include "game/presentation/error_search_in_android.h"
#include "game/presentation/fps_show.h"
#include "game/presentation/set_flow_tex_material.h"
#include "game/presentation/to_fix_width.h"
#include "game/presentation/to_left.h"

namespace game::test {
namespace {

// Checks the helpers that fit the interface to the screen, collect log lines, show the frame rate
// and give an image its moving light. Each test puts the component on a new scene object and
// either calls it directly or runs frames of a sixtieth of a second, after which the component's
// public fields hold the results. Components work from their first frame, so the screen size and
// the objects they need must be in place before frames is called.
class Presentation : public ::testing::Test {
  protected:
    // The screen size is static and would carry over from the test that changes it into the next
    // one.
    void TearDown() override { eng::Screen::reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(1.0f / 60.0f);
    }
    eng::Engine engine;
};

TEST_F(Presentation, LayoutFiguresForCommonScreens) {
    struct Case {
        float w, h;
        float xBili, left, xBili2;
        float width300, leftEdge;  // toFixWidth(300), toLeft(-640)
    };
    // Traced for 2560 x 1080: the scale is 1080 / 720 = 1.5, so the layout is 1920 wide and (2560
    // - 1920) / 2 = 320 is left at each side. The stretch is 2560 / 1920 = 4/3, which takes 300 to
    // 400 and -640 to -853.3. On the narrower 1024 x 768 the side space is negative and the
    // stretch is 0.75.
    const Case cases[] = {
        {1280, 720, 1, 0, 1, 300, -640},
        {2560, 1080, 1.5f, 320, 4.0f / 3, 400, -853.333f},
        {2400, 1080, 1.5f, 240, 2400.0f / 1920, 375, -800},
        {1024, 768, 768.0f / 720, -170.667f, 1024.0f / 1365.333f, 225, -480},
    };
    auto* o = eng::SceneObject::create("Canvas");
    auto* a = o->addComponent<adjustCanvas>();
    for (const Case& c : cases) {
        // The same component is fitted again for each screen, so no figure may depend on the one
        // before.
        a->fit(c.w, c.h);
        EXPECT_NEAR(a->xBili, c.xBili, 1e-3f) << c.w;
        EXPECT_NEAR(a->left, c.left, 1e-2f) << c.w;
        EXPECT_NEAR(a->xBili2, c.xBili2, 1e-4f) << c.w;
        EXPECT_NEAR(a->toFixWidth(300), c.width300, 1e-2f) << c.w;
        EXPECT_NEAR(a->toLeft(-640), c.leftEdge, 1e-2f) << c.w;
        EXPECT_NEAR(a->toLeft(0), 0, 1e-3f) << "the centre stays: " << c.w;
    }
}

TEST_F(Presentation, FittingComponentsUseTheScreenOnTheirFirstFrame) {
    // Set before any component exists, because the fitting happens once the first frame runs.
    eng::Screen::setResolution(2560, 1080);
    eng::SceneObject::create("Canvas")->addComponent<adjustCanvas>();
    auto* bar = eng::SceneObject::create("Bar");
    auto* rt = eng::RectTransform::of(bar);
    rt->setSizeDelta({300, 40});
    rt->setAnchoredPosition({-640, 12});
    bar->addComponent<toLeft>();
    bar->addComponent<toFixWidth>();
    frames(1);
    // Only the horizontal figures are stretched, by 4/3; the height of the bar and its vertical
    // place stay.
    EXPECT_NEAR(rt->anchoredPosition().x, -853.333f, 0.01f);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, 12);
    EXPECT_NEAR(rt->sizeDelta().x, 400, 0.01f);
    EXPECT_FLOAT_EQ(rt->sizeDelta().y, 40);
}

TEST_F(Presentation, TheLogViewerKeepsFilteredKindsOneALineWithinItsCap) {
    auto* v = eng::SceneObject::create("Viewer")->addComponent<ErrorSearchInAndroid>();
    v->capture(eng::LogLevel::Info, "a");
    v->capture(eng::LogLevel::Warning, "b");
    v->capture(eng::LogLevel::Error, "c");
    EXPECT_EQ(v->m_logs, "a\nb\nc\n");
    v->m_logs.clear();
    // Two filters work together: "net slow" has the text but is a warning, and "disk" is an
    // allowed kind without the text.
    v->warning = false;
    v->filterStr = "net";
    v->capture(eng::LogLevel::Info, "net up");
    v->capture(eng::LogLevel::Warning, "net slow");
    v->capture(eng::LogLevel::Error, "disk");
    EXPECT_EQ(v->m_logs, "net up\n");
    v->filterStr.clear();
    const std::string line(999, 'x');  // 1000 bytes with its newline
    // 200 lines of 1000 bytes run past the cap, so earlier lines must make room for new ones.
    for (int i = 0; i < 200; ++i) v->capture(eng::LogLevel::Info, line);
    EXPECT_LE(v->m_logs.size(), ErrorSearchInAndroid::kMaxBytes);
    // Less than one line of space is left, so no more is thrown away than needed.
    EXPECT_GT(v->m_logs.size(), ErrorSearchInAndroid::kMaxBytes - 1000);
    EXPECT_EQ(v->m_logs.size() % 1000, 0u) << "whole lines only";
#ifdef VS_DEVELOPER
    // With VS_DEVELOPER defined the viewer is joined to the engine's log and receives its lines by
    // itself; capture works by direct call in either build.
    EXPECT_TRUE(v->listening());
    v->m_logs.clear();
    eng::log::error("seen on screen");
    EXPECT_EQ(v->m_logs, "seen on screen\n");
#else
    EXPECT_FALSE(v->listening()) << "release builds listen to nothing";
#endif
}

TEST_F(Presentation, TheFrameCounterUpdatesTwiceASecond) {
    auto* o = eng::SceneObject::create("Fps");
    auto* label = eng::SceneObject::create("Text", o)->addComponent<eng::Text>();
    auto* f = o->addComponent<fpsShow>();
    // The first frame sets up the counter, so its start does not count as an update.
    frames(1);
    int updates = 0;
    float last = f->lastInterval;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        // lastInterval moves only when the counter writes a new figure, so each change marks one
        // update.
        if (f->lastInterval != last) {
            ++updates;
            last = f->lastInterval;
        }
    }
    // 120 frames of 1/60 second make two seconds, with one update each half second.
    EXPECT_EQ(updates, 4) << "two seconds";
    EXPECT_NEAR(f->fps, 60, 0.5f);
    EXPECT_EQ(label->text(), fpsShow::label(f->fps));
    EXPECT_EQ(fpsShow::label(59.5f), "fps:59.5");
}

TEST_F(Presentation, TheFlowLightGetsItsOwnMaterialOverTheSpritesPartOfTheAtlas) {
    int tex = eng::UiTextures::add(std::make_shared<eng::UiTexture>("atlas", 256, 128));
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->texture = tex;
    // The rates are the sprite's share of the 256 x 128 atlas: 128 / 256 and 64 / 128 give 0.5 for
    // the size, 64 / 256 and 32 / 128 give 0.25 for the offset.
    sprite->rect = {64, 32, 128, 64};
    auto* a = eng::SceneObject::create("A");
    eng::RectTransform::of(a);
    a->addComponent<eng::Image>()->setSprite(sprite);
    auto* fa = a->addComponent<SetFlowTexMaterial>();
    auto* b = eng::SceneObject::create("B");
    eng::RectTransform::of(b);
    // This image has no sprite and still gets a material.
    b->addComponent<eng::Image>();
    auto* fb = b->addComponent<SetFlowTexMaterial>();
    frames(1);
    EXPECT_FLOAT_EQ(fa->widthRate, 0.5f);
    EXPECT_FLOAT_EQ(fa->heightRate, 0.5f);
    EXPECT_FLOAT_EQ(fa->xOffsetRate, 0.25f);
    EXPECT_FLOAT_EQ(fa->yOffsetRate, 0.25f);
    ASSERT_TRUE(fa->material());
    ASSERT_TRUE(fb->material());
    // The offsets are stored in the material, so a shared one would let one image overwrite the
    // other's.
    EXPECT_NE(fa->material(), fb->material()) << "one material per image";
    // The image keeps just a name, so the material must be registered in Resources under that name
    // to be drawn.
    const std::string& name = a->getComponent<eng::Image>()->material;
    EXPECT_EQ(eng::Resources::load<eng::Material>(name), fa->material()) << "the interface finds it by name";
    // The speed is copied to the material in each frame, so a change made while running shows
    // after the next one.
    fa->speed = 20;
    frames(1);
    EXPECT_FLOAT_EQ(fa->material()->getFloat("_MoveSpeed"), 20);
    EXPECT_FLOAT_EQ(fa->material()->getFloat("_XOffset"), 0.25f);
    EXPECT_FLOAT_EQ(fa->material()->getFloat("_ClipSoftX"), 10);
    auto* plain = eng::SceneObject::create("NoImage")->addComponent<SetFlowTexMaterial>();
    frames(1);
    EXPECT_FALSE(plain->material()) << "nothing happens without an image";
}

}  // namespace
}  // namespace game::test
