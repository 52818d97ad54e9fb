// Rigid bodies: falling, resting, forces, the kinematic switch, compounds.
#include <cmath>

#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsTest;
namespace GameLayers = physics_test::GameLayers;

namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, AFallingBoxComesToRestOnTheFloorAndSleeps) {
    floor();
    auto* crate = box("Crate", {0, 5, 0}, {1, 1, 1});
    crate->transform().setEulerAngles({0, 30, 0});
    auto* rb = body(crate, 20);
    seconds(1.0f);
    EXPECT_LT(crate->transform().position().y, 4.0f) << "it falls";
    seconds(4.0f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate->transform().position().x, 0.0f, 0.01f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    EXPECT_TRUE(rb->isSleeping());
    EXPECT_NEAR(crate->transform().eulerAngles().y, 30.0f, 1.0f) << "it lands flat and keeps its heading";
    // A push wakes it.
    rb->addImpulse({0, 0, 40});
    EXPECT_FALSE(rb->isSleeping());
    EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-3f);
}

TEST_F(BodyTest, SleepingBodiesFallWhenWhatHeldThemUpGoes) {
    floor();
    auto* shelf = box("Shelf", {0, 2, 0}, {2, 0.2f, 2});
    auto* crate = box("Crate", {0, 2.6f, 0}, {1, 1, 1});
    auto* rb = body(crate);
    auto* lift = box("Lift", {4, 1, 0}, {2, 0.2f, 2});
    auto* barrel = box("Barrel", {4, 1.6f, 0}, {1, 1, 1});
    auto* rb2 = body(barrel);
    seconds(4.0f);
    ASSERT_TRUE(rb->isSleeping());
    ASSERT_TRUE(rb2->isSleeping());
    shelf->destroy();
    lift->transform().setPosition({4, -3, 0});  // a static collider moved away
    seconds(1.0f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(barrel->transform().position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, FreeFallFollowsGravity) {
    auto* ball = sphere("Ball", {0, 100, 0}, 0.5f);
    auto* rb = body(ball);
    rb->setAngularDrag(0);
    seconds(1.0f);
    // 50 steps of 0.02 s: v = g t, y = y0 - g t^2 / 2 (semi-implicit Euler lands a step ahead).
    EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);
    EXPECT_NEAR(ball->transform().position().y, 100.0f - 0.5f * 9.81f, 0.15f);

    rb->setUseGravity(false);
    rb->setVelocity({});
    float y = ball->transform().position().y;
    seconds(0.5f);
    EXPECT_FLOAT_EQ(ball->transform().position().y, y);

    Physics::setGravity({0, 0, 0});
    rb->setUseGravity(true);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(ball->transform().position().y, y);
}

TEST_F(BodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one fixed step, for a 2 kg body pushed with 10
    };
    const Case cases[] = {
        {ForceMode::Impulse, 5.0f},
        {ForceMode::VelocityChange, 10.0f},
        {ForceMode::Force, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto* o = sphere("Ball", {0, 0, 0}, 0.5f);
        auto* rb = body(o, 2);
        rb->setUseGravity(false);
        rb->setAngularDrag(0);
        rb->addForce({10, 0, 0}, c.mode);
        engine.step(0.02f);  // exactly one fixed step
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        o->destroyImmediate();
    }
}

TEST_F(BodyTest, ExplosionForceFallsOffWithDistanceAndLifts) {
    auto make = [&](const Vector3& p) {
        auto* rb = body(sphere("Barrel", p, 0.3f), 1);
        rb->setUseGravity(false);
        return rb;
    };
    Rigidbody* near = make({2, 0, 0});
    Rigidbody* far = make({6, 0, 0});
    Rigidbody* outside = make({0, 0, 8});
    for (Rigidbody* rb : {near, far, outside}) rb->addExplosionForce(15, {0, 0, 0}, 7, 3, ForceMode::Impulse);
    // Strength 15 * (1 - d / 7), along the line from a point 3 below the centre.
    Vector3 vn = near->velocity();
    EXPECT_NEAR(vn.magnitude(), 15.0f * (1 - 2.0f / 7), 1e-3f);
    EXPECT_NEAR(vn.y / vn.x, 3.0f / 2.0f, 1e-3f);
    EXPECT_NEAR(far->velocity().magnitude(), 15.0f * (1 - 6.0f / 7), 1e-3f);
    EXPECT_EQ(outside->velocity(), Vector3{});
    // Radius 0: full strength at any distance.
    Rigidbody* any = make({0, 0, 50});
    any->addExplosionForce(4, {0, 0, 0}, 0, 0, ForceMode::VelocityChange);
    EXPECT_NEAR(any->velocity().z, 4.0f, 1e-4f);
}

TEST_F(BodyTest, KinematicBodiesFollowTheirTransformAndCanBeReleased) {
    floor();
    auto* crate = box("Crate", {0, 3, 0}, {1, 1, 1});
    auto* rb = body(crate);
    rb->setKinematic(true);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(crate->transform().position().y, 3.0f) << "kinematic bodies do not fall";
    rb->addImpulse({0, 100, 0});
    EXPECT_EQ(rb->velocity(), Vector3{}) << "nor take pushes";

    crate->transform().setPosition({5, 2, 0});
    auto hit = Physics::raycast({5, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, rb);
    EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);

    rb->setKinematic(false);
    seconds(2.0f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate->transform().position().x, 5.0f, 0.01f);
}

// A ray that stops just inside a kinematic body that was moved since the
// last step finds it where it now is, from each side, though the ray ends
// short of the body's centre.
TEST_F(BodyTest, RaysEndingJustInsideAMovedKinematicBodyFindItThere) {
    auto* crate = box("Crate", {0, 3, 0}, {1, 1, 1});
    auto* rb = body(crate);
    rb->setKinematic(true);
    seconds(0.1f);
    const Vector3 at{5, 2, 0};
    const Vector3 sides[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& dir : sides) {
        crate->transform().setPosition({0, 3, 0});
        engine.step(0.02f);
        crate->transform().setPosition(at);
        Vector3 from = at - dir * 10.0f;
        auto hit = Physics::raycast(from, dir, 9.6f);  // 0.1 past the face
        ASSERT_TRUE(hit) << dir.x << " " << dir.y << " " << dir.z;
        EXPECT_EQ(hit->rigidbody, rb);
        EXPECT_NEAR(Vector3::distance(hit->point, at - dir * 0.5f), 0.0f, 1e-3f) << dir.x << " " << dir.y << " " << dir.z;
    }
}

// A kinematic body's bounds follow each move its parent makes, with nothing
// queried before the next step: what falls where it went lands on it.
TEST_F(BodyTest, WhatFallsLandsOnAKinematicBodyWhereverItsParentTookIt) {
    floor();
    auto* carrier = SceneObject::create("Carrier");
    auto* deck = box("Deck", {0, 2, 0}, {2, 0.2f, 2}, 0, carrier);
    body(deck)->setKinematic(true);
    seconds(0.5f);
    auto* ball = sphere("Ball", {8, 4, 0}, 0.3f);
    body(ball, 1);
    seconds(0.1f);
    carrier->transform().setPosition({8, 0, 0});
    seconds(1.5f);
    EXPECT_NEAR(ball->transform().position().y, 2.4f, 0.05f) << "it rests on the deck";
    carrier->transform().setPosition({-8, 0, 0});
    auto* second = sphere("Second", {-8, 4, 0}, 0.3f);
    body(second, 1);
    seconds(1.5f);
    EXPECT_NEAR(second->transform().position().y, 2.4f, 0.05f);
    EXPECT_NEAR(ball->transform().position().y, 0.3f, 0.05f) << "the first one fell to the floor";
}

TEST_F(BodyTest, MovePositionOnAKinematicBodyPushesWhatIsInTheWay) {
    floor();
    auto* pusher = box("Pusher", {0, 0.5f, 0}, {1, 1, 1});
    auto* prb = body(pusher, 100);
    prb->setKinematic(true);
    auto* ball = sphere("Ball", {1.2f, 0.5f, 0}, 0.5f);
    body(ball, 1);
    seconds(0.2f);
    for (int i = 0; i < 30; ++i) {
        prb->movePosition({0.1f * static_cast<float>(i + 1), 0.5f, 0});
        engine.step(0.02f);
    }
    EXPECT_NEAR(pusher->transform().position().x, 3.0f, 1e-4f);
    EXPECT_GT(ball->transform().position().x, 3.4f) << "the ball was shoved ahead";
}

// A kinematic body's velocity is its last step's move: steady while it keeps
// still, the move over the step while moved, nothing again once it stops.
TEST_F(BodyTest, AKinematicBodysVelocityIsItsLastStepsMove) {
    auto* lift = box("Lift", {0, 1, 0}, {1, 1, 1});
    auto* rb = body(lift);
    rb->setKinematic(true);
    const float expected[] = {0, 0, 0, 5, 0, 0};  // moved 0.1 m in the fourth step
    for (int step = 0; step < 6; ++step) {
        if (step == 3) rb->movePosition({0.1f, 1, 0});
        engine.step(0.02f);
        EXPECT_NEAR(rb->velocity().x, expected[step], 1e-3f) << "step " << step;
    }
}

// A body brought somewhere by movePosition and then carried on by its object
// (with nothing looking in between) is met where it went: how far it reaches
// from its object is measured from the place the move took it to.
TEST_F(BodyTest, RaysMeetAKinematicBodyCarriedOnAfterMovePosition) {
    auto* lift = SceneObject::create("Lift");
    lift->transform().setPosition({0, 5, 0});
    lift->addComponent<BoxCollider>(Vector3{0.5f, 0.5f, 0.5f}, Vector3{0, 1, 0});
    auto* rb = body(lift);
    rb->setKinematic(true);
    engine.step(0.02f);
    rb->movePosition({0, 4, 0});
    engine.step(0.02f);
    ASSERT_NEAR(lift->transform().position().y, 4.0f, 1e-5f);
    lift->transform().setPosition({3, 4, 0});
    auto hit = Physics::raycast({3, 5, -10}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit) << "the box stands a metre above its object";
    EXPECT_EQ(hit->rigidbody, rb);
    EXPECT_NEAR(hit->point.z, -0.25f, 1e-3f);
}

TEST_F(BodyTest, ACompoundBodyFallsAsOneAndKeepsItsShape) {
    floor();
    auto* root = SceneObject::create("Dumbbell");
    root->transform().setPosition({0, 3, 0});
    auto* left = sphere("Left", {-1, 3, 0}, 0.4f);
    auto* right = sphere("Right", {1, 3, 0}, 0.4f);
    left->transform().setParent(&root->transform());
    right->transform().setParent(&root->transform());
    auto* rb = body(root, 4);
    EXPECT_EQ(left->getComponent<Collider>()->attachedRigidbody(), rb);
    EXPECT_EQ(world().bodyCount(), 1u);
    seconds(3.0f);
    EXPECT_NEAR(Vector3::distance(left->transform().position(), right->transform().position()), 2.0f, 1e-3f);
    EXPECT_NEAR(left->transform().position().y, 0.4f, 0.03f);
    EXPECT_NEAR(right->transform().position().y, 0.4f, 0.03f);
    EXPECT_NEAR(root->transform().position().y, 0.4f, 0.03f);

    // Taking the body away leaves static colliders where the parts are.
    rb->setEnabled(false);
    EXPECT_EQ(left->getComponent<Collider>()->attachedRigidbody(), nullptr);
    auto hit = Physics::raycast(right->transform().position() + Vector3{0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->sceneObject, right);
    EXPECT_EQ(hit->rigidbody, nullptr);
}

TEST_F(BodyTest, CentreOfMassIsTheMiddleOfTheShapes) {
    auto* o = SceneObject::create("Lopsided");
    o->transform().setPosition({0, 10, 0});
    o->addComponent<BoxCollider>(Vector3{1, 1, 1}, Vector3{2, 0, 0});
    auto* rb = body(o);
    rb->setUseGravity(false);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 2.0f, 1e-4f);
    EXPECT_NEAR(rb->position().x, 0.0f, 1e-4f);
    // A central impulse does not spin it; an off-centre one does.
    rb->addImpulse({0, 1, 0});
    EXPECT_NEAR(rb->angularVelocity().magnitude(), 0.0f, 1e-5f);
    rb->addForceAtPosition({0, 1, 0}, {3, 10, 0}, ForceMode::Impulse);
    EXPECT_GT(rb->angularVelocity().magnitude(), 0.1f);
    rb->setFreezeRotation(true);
    EXPECT_EQ(rb->angularVelocity(), Vector3{});
    rb->addForceAtPosition({0, 1, 0}, {3, 10, 0}, ForceMode::Impulse);
    EXPECT_EQ(rb->angularVelocity(), Vector3{});
}

TEST_F(BodyTest, DragSlowsABodyDown) {
    auto* o = sphere("Ball", {0, 0, 0}, 0.5f);
    auto* rb = body(o);
    rb->setUseGravity(false);
    rb->setDrag(1);
    rb->setVelocity({10, 0, 0});
    seconds(1.0f);
    // Fifty steps of v /= 1 + drag * dt.
    EXPECT_NEAR(rb->velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 0.05f);
}

TEST_F(BodyTest, IgnoredLayersPassThroughEachOther) {
    auto* ground = floor();
    ground->setLayer(GameLayers::Environment);
    auto* ghost = box("Ghost", {0, 2, 0}, {1, 1, 1}, GameLayers::Ragdoll);
    body(ghost);
    auto* solid = box("Solid", {3, 2, 0}, {1, 1, 1}, GameLayers::Ragdoll);
    body(solid);
    Physics::ignoreLayerCollision(GameLayers::Environment, GameLayers::Ragdoll, true);
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(GameLayers::Ragdoll, GameLayers::Environment));
    // Each object's layer is read at every step: moving one back makes it collide.
    solid->setLayer(Layers::Default);
    seconds(2.0f);
    EXPECT_LT(ghost->transform().position().y, -5.0f);
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.03f);
    // Queries are not affected by the matrix.
    auto hit = Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, LayerMask::getMask({"Environment"}));
    EXPECT_TRUE(hit);
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(0, 1));
    Physics::ignoreLayerCollision(-1, 40, true);  // logged, no effect
    EXPECT_FALSE(logged.empty());
}

TEST_F(BodyTest, IgnoreCollisionLetsOnePairPassThrough) {
    auto* ground = floor();
    Collider& floorCollider = *ground->getComponent<Collider>();
    auto drop = [&](const char* name, float x) {
        auto* o = box(name, {x, 2, 0}, {1, 1, 1});
        body(o);
        return o->getComponent<Collider>();
    };
    Collider* a = drop("A", 0);         // ignored with the floor
    Collider* b = drop("B", 3);         // ignored, then not
    Collider* c = drop("C", 6);         // ignored with the floor and with A
    auto* gone = box("Gone", {0, 8, 9}, {1, 1, 1});  // ignored with the floor, then disabled
    Physics::ignoreCollision(*a, floorCollider);
    Physics::ignoreCollision(*b, floorCollider);
    Physics::ignoreCollision(floorCollider, *c);
    Physics::ignoreCollision(*c, *a);
    Physics::ignoreCollision(*gone->getComponent<Collider>(), floorCollider);
    Physics::ignoreCollision(*b, floorCollider, false);
    gone->getComponent<Collider>()->setEnabled(false);
    seconds(1.5f);
    EXPECT_LT(a->transform().position().y, -2.0f);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(c->transform().position().y, -2.0f) << "the floor's other pairs outlive the ones that ended";
}

TEST_F(BodyTest, DeactivatedBodiesStopAndRestartFromRest) {
    auto* o = sphere("Ball", {0, 50, 0}, 0.5f);
    auto* rb = body(o);
    rb->setVelocity({3, 0, 0});
    seconds(0.5f);
    o->setActive(false);
    Vector3 p = o->transform().position();
    seconds(0.5f);
    EXPECT_EQ(o->transform().position(), p);
    o->setActive(true);
    EXPECT_EQ(rb->velocity(), Vector3{});
    // A velocity set while inactive is applied when the body wakes.
    o->setActive(false);
    rb->setVelocity({0, 7, 0});
    o->setActive(true);
    EXPECT_NEAR(rb->velocity().y, 7.0f, 1e-5f);
}

TEST_F(BodyTest, BadSettingsAreRefusedWithAWarning) {
    auto* rb = body(sphere("Ball", {0, 0, 0}, 0.5f), 3);
    rb->setMass(-1);
    rb->setMass(std::nanf(""));
    EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
    rb->setDrag(-2);
    EXPECT_FLOAT_EQ(rb->drag(), 0.0f);
    rb->setVelocity({std::nanf(""), 0, 0});
    rb->addForce({INFINITY, 0, 0}, ForceMode::Impulse);
    EXPECT_EQ(rb->velocity(), Vector3{});
    EXPECT_GE(logged.size(), 4u);
    seconds(0.1f);
    EXPECT_TRUE(std::isfinite(rb->transform().position().y));
}

TEST_F(BodyTest, ACopyOfABodyIsABodyOfItsOwn) {
    floor();
    auto* tmpl = SceneObject::createTemplate("Grenade");
    tmpl->addComponent<SphereCollider>(0.1f);
    tmpl->addComponent<Rigidbody>()->setMass(0.4f);
    EXPECT_EQ(world().bodyCount(), 0u) << "templates are not in the world";
    auto* a = SceneObject::instantiate(tmpl, Vector3{0, 2, 0}, Quaternion::identity());
    auto* b = SceneObject::instantiate(tmpl, Vector3{1, 4, 0}, Quaternion::identity());
    EXPECT_EQ(world().bodyCount(), 2u);
    b->getComponent<Rigidbody>()->setVelocity({0, 0, 3});
    seconds(2.0f);
    EXPECT_NEAR(a->transform().position().y, 0.1f, 0.03f);
    EXPECT_NEAR(a->transform().position().z, 0.0f, 0.01f);
    EXPECT_GT(b->transform().position().z, 1.0f);
}

}  // namespace
