// The battle HUD and the status panels fit every screen shape: no two
// controls overlap from 4:3 to 21:9, and all stay inside the safe area.
#include <array>
#include <string>
#include <vector>

#include "content/screens/battle_only_view.h"
#include "content/screens/screens.h"
#include "engine/ui/canvas.h"
#include "engine/gfx/screen.h"
#include "engine/ui/rect_transform.h"
#include "player_fixture.h"

namespace player_test {
namespace {

struct Box {
    std::string name;
    float x0, y0, x1, y1;
};

class HudFitTest : public PlayerTest {
  protected:
    void TearDown() override {
        eng::Screen::reset();
        PlayerTest::TearDown();
    }

    std::vector<Box> controls() {
        std::vector<Box> out;
        auto add = [&](eng::SceneObject* root, const char* path) {
            eng::SceneObject* o = root ? root->findChild(path) : nullptr;
            ASSERT_NE(o, nullptr) << path;
            auto c = eng::RectTransform::of(o)->worldCorners();
            Box b{path, c[0].x, c[0].y, c[0].x, c[0].y};
            for (const auto& p : c) {
                b.x0 = std::min(b.x0, p.x);
                b.y0 = std::min(b.y0, p.y);
                b.x1 = std::max(b.x1, p.x);
                b.y1 = std::max(b.y1, p.y);
            }
            out.push_back(b);
        };
        eng::SceneObject* h = hud->gameObject();
        for (const char* p : {"right/attack", "right/2", "right/3", "right/4", "right/5", "right/crouch",
                              "right/sprint", "right/1", "right/attackLeft", "topRight/Button"})
            add(h, p);
        for (const char* p : {"topLeftBattleUI", "topTime", "smallmap"}) add(status, p);
        return out;
    }

    eng::SceneObject* status = nullptr;
};

TEST_F(HudFitTest, NoTwoControlsOverlapAndAllStayInTheSafeArea) {
    status = content::screens::buildStatusPanels(eng::SceneObject::create("PersistentRoot"));
    // Shown as in a battle.
    status->getComponent<content::screens::BattleOnlyView>()->setEnabled(false);
    status->getComponent<eng::Canvas>()->setEnabled(true);
    // Every control on screen: the fire buttons show with auto fire off and the left one asked for.
    db->SetAutoMaticFire(0);
    frames(2);
    game::LastDataManager::isAutoMaticFire = false;
    game::LastDataManager::bOpenLeftAttack = true;
    hud->SetAttackButtonState(true);
    hud->SetAttackLeftState(true);
    // Screens with display cut-outs are the long phones: a notch on either side
    // in landscape, and a rounded corner's worth at the top.
    struct Shape {
        const char* name;
        int w, h;
        eng::ScreenInsets insets;
    };
    const std::array<Shape, 8> shapes{{{"4:3", 960, 720, {}},
                                       {"16:9", 1280, 720, {}},
                                       {"900x700 window", 900, 700, {}},
                                       {"19.5:9", 2340, 1080, {}},
                                       {"21:9", 2520, 1080, {}},
                                       {"19.5:9, notch on the left", 2340, 1080, {120, 0, 20, 0}},
                                       {"19.5:9, notch on the right", 2340, 1080, {0, 120, 20, 0}},
                                       {"21:9, notch on the left", 2520, 1080, {130, 0, 20, 0}}}};
    for (const Shape& s : shapes) {
        const eng::ScreenInsets& insets = s.insets;
        SCOPED_TRACE(s.name);
        eng::Screen::setSafeInsets(insets);
        eng::Screen::setResolution(s.w, s.h);
        frames(2);
        std::vector<Box> boxes = controls();
        for (const Box& b : boxes) {
            EXPECT_GE(b.x0, insets.left - 0.5f) << b.name;
            EXPECT_LE(b.x1, s.w - insets.right + 0.5f) << b.name;
            EXPECT_GE(b.y0, insets.bottom - 0.5f) << b.name;
            EXPECT_LE(b.y1, s.h - insets.top + 0.5f) << b.name;
        }
        // The crosshair marks where the shots go: the screen's centre, notch or not.
        auto c = eng::RectTransform::of(hud->gameObject()->findChild("crosshair"))->worldCorners();
        EXPECT_NEAR((c[0].x + c[2].x) * 0.5f, s.w * 0.5f, 0.5f);
        EXPECT_NEAR((c[0].y + c[2].y) * 0.5f, s.h * 0.5f, 0.5f);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                const bool apart = a.x1 <= b.x0 + 0.5f || b.x1 <= a.x0 + 0.5f || a.y1 <= b.y0 + 0.5f ||
                                   b.y1 <= a.y0 + 0.5f;
                EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
            }
    }
}

}  // namespace
}  // namespace player_test
