/*
 * Checks the placement a blob shadow computes from its object's transform, its own settings and
 * the static ground probe. Without a probe the shadow lies at the object's feet at its default
 * opacity. With one, the probe supplies the ground height, and the alpha drops as the object
 * rises.
 */
#include "engine/gfx/blob_shadow.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

using namespace eng;

namespace {
class BlobShadowTest : public ::testing::Test {
  protected:
    // The probe is static and the test below installs a lambda that captures its locals by
    // reference, so it must be removed before another test calls placement().
    void TearDown() override { BlobShadow::setGroundProbe(nullptr); }
    Engine engine;
};

TEST_F(BlobShadowTest, LiesAtTheFeetWithoutAProbe) {
    auto* s = SceneObject::create("npc")->addComponent<BlobShadow>(0.8f);
    s->transform().setPosition({4, 1.5f, -3});
    BlobShadow::Placement p = s->placement();
    EXPECT_FLOAT_EQ(p.center.x, 4);
    EXPECT_NEAR(p.center.y, 1.5f, 0.05f);
    EXPECT_FLOAT_EQ(p.radius, 0.8f);
    EXPECT_FLOAT_EQ(p.alpha, 0.5f);
}

TEST_F(BlobShadowTest, FadesWithHeightAboveTheProbedGround) {
    float askedFrom = 0, askedDistance = 0;
    BlobShadow::setGroundProbe([&](const Vector3& from, float maxDistance, float& groundY) {
        askedFrom = from.y;
        askedDistance = maxDistance;
        if (from.x > 100) return false;  // nothing below out there
        groundY = 0;
        return true;
    });
    auto* s = SceneObject::create("npc")->addComponent<BlobShadow>();
    s->maxHeight = 2;
    s->opacity = 1;
    s->transform().setPosition({0, 1, 0});
    BlobShadow::Placement p = s->placement();
    EXPECT_NEAR(p.center.y, 0, 0.05f);
    // Linear fade: at height 1 of maxHeight 2, opacity 1 becomes 1 x (1 - 1/2) = 0.5.
    EXPECT_NEAR(p.alpha, 0.5f, 1e-5);
    // The probe starts above the object, so ground level with the feet is still below its start.
    EXPECT_GT(askedFrom, 1.0f);
    EXPECT_GE(askedDistance, 2.0f);

    // Height 2.5 is over maxHeight 2, so alpha must stop at exactly 0 and not go negative.
    s->transform().setPosition({0, 2.5f, 0});
    EXPECT_EQ(s->placement().alpha, 0);
    s->transform().setPosition({200, 0, 0});
    EXPECT_EQ(s->placement().alpha, 0);
}

}  // namespace
