/*
 * Checks the camera's conversions between world, screen and ray, its viewport, the choice of main
 * and draw order, and frustum culling. The conversions read the static Screen resolution, so these
 * tests set a size first and the fixture resets it afterwards. Screen points have their origin at
 * the bottom left with y growing upwards, and carry the depth in z, which is what lets a point be
 * turned back into a world position.
 */
#include "engine/gfx/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/screen.h"

using namespace eng;

namespace {
void expectNear(const Vector3& a, const Vector3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
  protected:
    // The resolution outlives the fixture, so without this reset one test's size would leak into
    // the next.
    void TearDown() override { Screen::reset(); }
    // The default tag keeps a camera from being a candidate for Camera::main(); pass "MainCamera"
    // to make it one.
    Camera* makeCamera(const char* name, const char* tag = "Untagged") {
        SceneObject* o = SceneObject::create(name);
        o->setTag(tag);
        return o->addComponent<Camera>();
    }
    Engine engine;
};

// One run of the round trip: wide, ultra-wide and portrait sizes in perspective, plus one
// orthographic case.
struct ScreenCase {
    int width, height;
    bool orthographic;
};

class CameraProjection : public CameraTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CameraProjection, ScreenPointsAndRaysRoundTrip) {
    const ScreenCase sc = GetParam();
    Screen::setResolution(sc.width, sc.height);
    Camera* cam = makeCamera("Main Camera", "MainCamera");
    cam->orthographic = sc.orthographic;
    cam->fieldOfView = 55;
    cam->transform().setPosition({3, 2, -7});
    cam->transform().setEulerAngles({15, 30, 0});

    // The centre of the screen looks straight ahead.
    Ray centre = cam->screenPointToRay({sc.width * 0.5f, sc.height * 0.5f});
    expectNear(centre.direction, cam->transform().forward(), 1e-4f);

    // Two opposite corners and two off-centre points, so that a flipped axis or a wrong aspect
    // shows up.
    const Vector2 pixels[] = {{0, 0},
                              {sc.width * 0.25f, sc.height * 0.8f},
                              {float(sc.width), float(sc.height)},
                              {sc.width * 0.9f, sc.height * 0.1f}};
    for (Vector2 px : pixels) {
        Ray ray = cam->screenPointToRay(px);
        // The world tolerance below grows with distance, since a fixed pixel error covers more
        // space further out: 0.002 at distance 1, 0.081 at 80.
        for (float dist : {1.0f, 12.0f, 80.0f}) {
            Vector3 world = ray.getPoint(dist);
            Vector3 back = cam->worldToScreenPoint(world);
            EXPECT_NEAR(back.x, px.x, 0.02f) << "px " << px.x << "," << px.y << " dist " << dist;
            EXPECT_NEAR(back.y, px.y, 0.02f);
            EXPECT_GT(back.z, 0.0f);
            // And from screen + depth back to the world.
            expectNear(cam->screenToWorldPoint(back), world, 1e-3f * (1 + dist));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CameraProjection,
                         ::testing::Values(ScreenCase{1280, 720, false}, ScreenCase{2560, 1080, false},
                                           ScreenCase{720, 1280, false}, ScreenCase{640, 480, true}));

TEST_F(CameraTest, PointsBehindAndBesideTheCamera) {
    Screen::setResolution(1000, 500);
    Camera* cam = makeCamera("cam");
    cam->fieldOfView = 90;
    // Forward is +z, right is +x, up is +y; with 90 degrees vertical the top edge is at y = z.
    EXPECT_NEAR(cam->worldToScreenPoint({0, 10, 10}).y, 500, 1e-3);
    // At depth 10 the half height is 10 x tan(45°) = 10 and the half width 10 x 2 = 20, so x = 20
    // lands exactly on the right edge.
    EXPECT_NEAR(cam->worldToScreenPoint({20, 0, 10}).x, 1000, 1e-3);  // aspect 2
    // A negative z is how a caller tells that a point is behind the camera; x and y alone don't
    // show it.
    EXPECT_LT(cam->worldToScreenPoint({0, 0, -5}).z, 0);
    Ray topRight = cam->screenPointToRay({1000, 500});
    // The corner direction is (aspect x tan(45°), tan(45°), 1) = (2, 1, 1) before normalizing.
    expectNear(topRight.direction, Vector3{2, 1, 1}.normalized(), 1e-5f);
    // The ray starts on the near plane.
    EXPECT_NEAR(Vector3::dot(topRight.origin, Vector3::forward()), cam->nearClipPlane, 1e-5);
}

TEST_F(CameraTest, ViewportRectMapsToItsPartOfTheScreen) {
    Screen::setResolution(800, 600);
    Camera* cam = makeCamera("cam");
    // The rect is in fractions of the screen: x = 0.5 x 800 = 400, width 400, height 0.5 x 600 =
    // 300. The aspect comes from this part and not from the whole screen.
    cam->rect = {0.5f, 0, 0.5f, 0.5f};
    Rect r = cam->pixelRect();
    EXPECT_FLOAT_EQ(r.x, 400);
    EXPECT_FLOAT_EQ(r.width, 400);
    EXPECT_FLOAT_EQ(r.height, 300);
    EXPECT_FLOAT_EQ(cam->aspect(), 400.0f / 300.0f);
    // A point straight ahead falls in the middle of the viewport: 400 + 400/2 = 600 across and 0 +
    // 300/2 = 150 up.
    Vector3 centre = cam->worldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(centre.x, 600, 1e-3);
    EXPECT_NEAR(centre.y, 150, 1e-3);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraAndDrawOrderFollowsDepth) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* ui = makeCamera("uiCamera");
    ui->depth = 5;
    Camera* first = makeCamera("Main Camera", "MainCamera");
    Camera* weapon = makeCamera("Weapon Camera");
    weapon->depth = 1;
    Camera* second = makeCamera("Other", "MainCamera");
    EXPECT_EQ(Camera::main(), first);
    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->setEnabled(true);
    // Re-enabled cameras go to the back of the list.
    EXPECT_EQ(Camera::main(), second);
    // Deactivating the object takes its camera out of the running just as disabling the component
    // does.
    second->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), first);

    // The enabled cameras now stand in the list as ui, weapon, first, so the expected order can
    // only come from sorting by ascending depth.
    std::vector<Camera*> order = Camera::drawOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], first);
    EXPECT_EQ(order[1], weapon);
    EXPECT_EQ(order[2], ui);

    // The other tagged camera is still inactive, so no candidate is left.
    first->gameObject()->destroyImmediate();
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, FrustumCullsBoxesOutsideTheView) {
    Camera* cam = makeCamera("cam");
    cam->farClipPlane = 100;
    cam->transform().setPosition({0, 0, 0});
    Frustum f = cam->frustum();
    EXPECT_TRUE(f.intersects({{0, 0, 10}, {1, 1, 1}}));
    EXPECT_FALSE(f.intersects({{0, 0, -10}, {1, 1, 1}}));  // behind
    EXPECT_FALSE(f.intersects({{0, 0, 150}, {1, 1, 1}}));  // past the far plane
    EXPECT_FALSE(f.intersects({{60, 0, 10}, {1, 1, 1}}));  // far to the right
    // The second triple holds half sizes, so this box spans z from -3 to 1 and its front part
    // reaches into the view.
    EXPECT_TRUE(f.intersects({{0, 0, -1}, {2, 2, 2}}));    // straddles the near plane
    // The frustum is a value computed from the pose at the time of the call, so it has to be
    // fetched again after the turn.
    cam->transform().setEulerAngles({0, 180, 0});
    EXPECT_TRUE(cam->frustum().intersects({{0, 0, -10}, {1, 1, 1}}));
}

}  // namespace
