// Contact and trigger callbacks: who gets them, how often, and safety when a
// callback destroys or deactivates objects.
#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsTest;
namespace GameLayers = physics_test::GameLayers;
using physics_test::Recorder;

namespace {

// Callbacks reach only the classes that have them: these check that one
// callback of a sort is enough, and that a subclass without VS_COMPONENT of
// its own gets every callback it overrides.
class ExitOnly : public Component {
    VS_COMPONENT(ExitOnly)
  public:
    int exits = 0;
    void onContactExit(const Collision&) override { ++exits; }
};
class StayWithoutMacro : public ExitOnly {
  public:
    int stays = 0;
    void onTriggerStay(Collider&) override { ++stays; }
};

class EventTest : public PhysicsTest {
  protected:
    // A kinematic ball carried through a trigger box at x = 5 along the x axis.
    SceneObject* ballThroughTrigger(Recorder*& ballRec, Recorder*& zoneRec, SceneObject*& zone) {
        zone = box("Zone", {5, 0, 0}, {2, 2, 2}, GameLayers::Triggers);
        zone->getComponent<Collider>()->setTrigger(true);
        zoneRec = zone->addComponent<Recorder>();
        auto* ball = sphere("Ball", {0, 0, 0}, 0.25f);
        body(ball)->setKinematic(true);
        ballRec = ball->addComponent<Recorder>();
        return ball;
    }
    void carry(SceneObject* o, float toX, int steps) {
        Vector3 p = o->transform().position();
        for (int i = 1; i <= steps; ++i) {
            o->transform().setPosition(
                {p.x + (toX - p.x) * static_cast<float>(i) / static_cast<float>(steps), p.y, p.z});
            engine.step(0.02f);
        }
    }
};

TEST_F(EventTest, TriggerEnterAndExitFireOncePerPassage) {
    Recorder *ballRec, *zoneRec;
    SceneObject* zone;
    SceneObject* ball = ballThroughTrigger(ballRec, zoneRec, zone);
    carry(ball, 10, 50);
    EXPECT_EQ(zoneRec->count("triggerEnter:Ball"), 1);
    EXPECT_EQ(zoneRec->count("triggerExit:Ball"), 1);
    EXPECT_EQ(ballRec->count("triggerEnter:Zone"), 1);
    EXPECT_EQ(ballRec->count("triggerExit:Zone"), 1);
    // Inside for 2.5 m of 10 m: about 12 steps of stay, and no contact callbacks.
    EXPECT_GT(zoneRec->count("triggerStay:Ball"), 8);
    EXPECT_EQ(zoneRec->events.front(), "triggerEnter:Ball");
    EXPECT_EQ(zoneRec->events.back(), "triggerExit:Ball");
    EXPECT_TRUE(zoneRec->contacts.empty());
    // And again on the way back.
    carry(ball, 0, 50);
    EXPECT_EQ(zoneRec->count("triggerEnter:Ball"), 2);
    EXPECT_EQ(zoneRec->count("triggerExit:Ball"), 2);
}

// A kinematic body that only follows its object is placed before a step when
// a trigger is near: that holds for a collider that became a trigger after it
// was made, and a trigger that went away leaves nothing behind.
TEST_F(EventTest, TriggersMadeLaterAndGoneTriggersAreStillRight) {
    Recorder *ballRec, *zoneRec;
    SceneObject* zone;
    SceneObject* ball = ballThroughTrigger(ballRec, zoneRec, zone);
    auto* gone = box("Gone", {2, 0, 0}, {1, 1, 1}, GameLayers::Triggers);
    gone->getComponent<Collider>()->setTrigger(true);
    engine.step(0.02f);
    gone->destroyImmediate();
    auto* zoneCollider = zone->getComponent<Collider>();
    zoneCollider->setTrigger(false);
    engine.step(0.02f);
    zoneCollider->setTrigger(true);
    carry(ball, 10, 50);
    EXPECT_EQ(zoneRec->count("triggerEnter:Ball"), 1);
    EXPECT_EQ(zoneRec->count("triggerExit:Ball"), 1);
    EXPECT_EQ(ballRec->count("triggerEnter:Gone"), 0);
}

// Pairs nobody listens to are passed over, but a receiver added later, on
// the collider's object or on its body's, hears the pair from the next step.
TEST_F(EventTest, AReceiverAddedToAQuietPairHearsIt) {
    floor();
    auto* crate = SceneObject::create("Crate");
    crate->transform().setPosition({0, 0.5f, 0});
    body(crate);
    box("Base", {0, 0.5f, 0}, {1, 1, 1}, 0, crate);
    seconds(0.5f);  // resting, nobody hearing it
    auto* onCollider = crate->transform().find("Base")->owner()->addComponent<Recorder>();
    engine.step(0.02f);
    EXPECT_EQ(onCollider->count("contactStay:Floor"), 1);
    auto* onBody = crate->addComponent<Recorder>();
    engine.step(0.02f);
    EXPECT_EQ(onBody->count("contactStay:Floor"), 1);
    EXPECT_EQ(onCollider->count("contactStay:Floor"), 2);
}

// A step with many touching pairs, each touching at several points: every
// pair is reported once a step, with the points averaged.
TEST_F(EventTest, EachTouchingPairReportsOnceAStepHoweverManyThereAre) {
    floor();
    std::vector<Recorder*> crates;
    for (int i = 0; i < 12; ++i) {
        auto* c = box("Crate" + std::to_string(i), {2.0f * static_cast<float>(i) - 11, 0.5f, 0}, {1, 1, 1});
        body(c);
        crates.push_back(c->addComponent<Recorder>());
    }
    seconds(0.5f);
    for (Recorder* r : crates) r->events.clear(), r->contacts.clear();
    engine.step(0.02f);
    for (Recorder* r : crates) {
        SCOPED_TRACE(r->gameObject()->name());
        ASSERT_EQ(r->events, std::vector<std::string>{"contactStay:Floor"});
        EXPECT_NEAR(r->contacts[0].point.y, 0.0f, 0.02f);
        EXPECT_NEAR(r->contacts[0].point.x, r->transform().position().x, 0.05f) << "the middle of the face";
    }
}

TEST_F(EventTest, CallbacksReachEveryClassThatHasOne) {
    Recorder *ballRec, *zoneRec;
    SceneObject* zone;
    SceneObject* ball = ballThroughTrigger(ballRec, zoneRec, zone);
    auto* stays = ball->addComponent<StayWithoutMacro>();
    carry(ball, 10, 50);
    EXPECT_EQ(stays->stays, ballRec->count("triggerStay:Zone"));
    EXPECT_GT(stays->stays, 8);

    floor();
    auto* crate = box("Crate", {20, 1.5f, 0}, {1, 1, 1});
    auto* rb = body(crate);
    auto* exits = crate->addComponent<ExitOnly>();
    seconds(1.0f);
    rb->setKinematic(true);
    crate->transform().setPosition({20, 3, 0});
    rb->setKinematic(false);
    seconds(0.1f);
    EXPECT_EQ(exits->exits, 1);
}

TEST_F(EventTest, StaticTriggersIgnoreStaticColliders) {
    auto* zone = box("Zone", {0, 0, 0}, {4, 4, 4});
    zone->getComponent<Collider>()->setTrigger(true);
    auto* rec = zone->addComponent<Recorder>();
    box("Wall", {1, 0, 0}, {1, 1, 1});
    seconds(0.2f);
    EXPECT_TRUE(rec->events.empty());
    // A rigid body (even kinematic) is needed on one side.
    body(sphere("Probe", {-1, 0, 0}, 0.2f))->setKinematic(true);
    seconds(0.1f);
    EXPECT_EQ(rec->count("triggerEnter:Probe"), 1);
}

TEST_F(EventTest, LandingRaisesContactEnterWithNormalAndSpeedThenExitWhenLifted) {
    auto* ground = floor();
    auto* groundRec = ground->addComponent<Recorder>();
    auto* crate = box("Crate", {0, 1.5f, 0}, {1, 1, 1});
    auto* rb = body(crate);
    auto* rec = crate->addComponent<Recorder>();
    seconds(1.0f);
    ASSERT_EQ(rec->count("contactEnter:Floor"), 1);
    EXPECT_EQ(groundRec->count("contactEnter:Crate"), 1);
    EXPECT_GT(rec->count("contactStay:Floor"), 5);
    const Collision& hit = rec->contacts.front();
    EXPECT_EQ(hit.other, ground->getComponent<Collider>());
    EXPECT_EQ(hit.otherObject, ground);
    EXPECT_EQ(hit.otherBody, nullptr);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f) << "out of the floor, towards the crate";
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
    // Fell 1 m: about 4.4 m/s, the floor rising towards the crate as seen from it.
    EXPECT_NEAR(hit.relativeVelocity.y, 4.4f, 0.4f);
    const Collision& seenByFloor = groundRec->contacts.front();
    EXPECT_EQ(seenByFloor.otherBody, rb);
    EXPECT_NEAR(seenByFloor.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(seenByFloor.relativeVelocity.y, -4.4f, 0.4f);

    rb->setKinematic(true);
    crate->transform().setPosition({0, 3, 0});
    rb->setKinematic(false);
    seconds(0.1f);
    EXPECT_EQ(rec->count("contactExit:Floor"), 1);
    EXPECT_EQ(groundRec->count("contactExit:Crate"), 1);
}

TEST_F(EventTest, ChildCollidersReportToTheirObjectAndToTheBodyObject) {
    floor();
    auto* root = SceneObject::create("Cart");
    root->transform().setPosition({0, 1, 0});
    auto* wheel = sphere("Wheel", {0, 1, 0}, 0.3f);
    wheel->transform().setParent(&root->transform());
    body(root);
    auto* rootRec = root->addComponent<Recorder>();
    auto* wheelRec = wheel->addComponent<Recorder>();
    seconds(1.0f);
    EXPECT_EQ(rootRec->count("contactEnter:Floor"), 1);
    EXPECT_EQ(wheelRec->count("contactEnter:Floor"), 1);
}

TEST_F(EventTest, ACallbackThatDestroysItsOwnObjectIsSafe) {
    Recorder *ballRec, *zoneRec;
    SceneObject* zone;
    SceneObject* ball = ballThroughTrigger(ballRec, zoneRec, zone);
    Ref<SceneObject> ballRef = ball;
    ballRec->react = [&](const std::string& kind, SceneObject*) {
        if (kind == "triggerEnter") ballRec->gameObject()->destroyImmediate();
    };
    // The zone's recorder hears of the ball after the ball is gone: it must not be called with it.
    for (int i = 1; i <= 40 && ballRef; ++i) {
        ball->transform().setPosition({0.25f * static_cast<float>(i), 0, 0});
        engine.step(0.02f);
    }
    EXPECT_FALSE(ballRef);
    seconds(0.2f);
    EXPECT_EQ(zoneRec->count("triggerStay:Ball"), 0);
    EXPECT_EQ(zoneRec->count("triggerExit:Ball"), 0) << "no callback names a destroyed collider";
    EXPECT_LE(zoneRec->count("triggerEnter:Ball"), 1);

    // The deferred form (destroy at the end of the frame) is safe too.
    auto* crate = box("Crate", {0, 1.5f, 0}, {1, 1, 1});
    floor();
    body(crate);
    auto* rec = crate->addComponent<Recorder>();
    rec->react = [&](const std::string& kind, SceneObject*) {
        if (kind == "contactEnter") crate->destroy();
    };
    seconds(1.0f);
    EXPECT_EQ(world().bodyCount(), 0u);
}

TEST_F(EventTest, DeactivatingAnObjectEndsItsPairsWithExits) {
    Recorder *ballRec, *zoneRec;
    SceneObject* zone;
    SceneObject* ball = ballThroughTrigger(ballRec, zoneRec, zone);
    carry(ball, 5, 10);
    ASSERT_EQ(zoneRec->count("triggerEnter:Ball"), 1);
    ball->setActive(false);
    engine.step(0.02f);
    EXPECT_EQ(zoneRec->count("triggerExit:Ball"), 1);
    EXPECT_EQ(ballRec->count("triggerExit:Zone"), 0) << "an inactive object's components hear nothing";
    seconds(0.2f);
    EXPECT_EQ(zoneRec->count("triggerExit:Ball"), 1);
    // Back on: a fresh enter.
    ball->setActive(true);
    seconds(0.1f);
    EXPECT_EQ(zoneRec->count("triggerEnter:Ball"), 2);
    EXPECT_EQ(ballRec->count("triggerEnter:Zone"), 2);
}

TEST_F(EventTest, ACallbackDeactivatingTheOtherSideDeliversItsExitAtOnce) {
    Recorder *ballRec, *zoneRec;
    SceneObject* zone;
    SceneObject* ball = ballThroughTrigger(ballRec, zoneRec, zone);
    // Like a pickup: the zone switches the ball off on touch.
    zoneRec->react = [&](const std::string& kind, SceneObject* other) {
        if (kind == "triggerEnter") other->setActive(false);
    };
    carry(ball, 5, 10);
    EXPECT_EQ(zoneRec->count("triggerEnter:Ball"), 1);
    EXPECT_EQ(zoneRec->count("triggerExit:Ball"), 1);
    EXPECT_EQ(zoneRec->count("triggerStay:Ball"), 0);
    EXPECT_LE(ballRec->count("triggerEnter:Zone"), 1);
    EXPECT_EQ(ballRec->count("triggerStay:Zone"), 0);
}

TEST_F(EventTest, DisabledCollidersAndComponentsGetNoCallbacks) {
    Recorder *ballRec, *zoneRec;
    SceneObject* zone;
    SceneObject* ball = ballThroughTrigger(ballRec, zoneRec, zone);
    zoneRec->setEnabled(false);
    carry(ball, 5, 10);
    EXPECT_TRUE(zoneRec->events.empty());
    EXPECT_EQ(ballRec->count("triggerEnter:Zone"), 1);
    zone->getComponent<Collider>()->setEnabled(false);
    engine.step(0.02f);
    EXPECT_EQ(ballRec->count("triggerExit:Zone"), 1);
}

TEST_F(EventTest, LayerMatrixAndIgnoredPairsSilenceTriggers) {
    Recorder *ballRec, *zoneRec;
    SceneObject* zone;
    SceneObject* ball = ballThroughTrigger(ballRec, zoneRec, zone);
    Physics::ignoreLayerCollision(GameLayers::Triggers, Layers::Default);
    carry(ball, 10, 25);
    EXPECT_TRUE(zoneRec->events.empty());
    Physics::ignoreLayerCollision(GameLayers::Triggers, Layers::Default, false);
    Physics::ignoreCollision(*ball->getComponent<Collider>(), *zone->getComponent<Collider>());
    carry(ball, 0, 25);
    EXPECT_TRUE(zoneRec->events.empty());
    Physics::ignoreCollision(*ball->getComponent<Collider>(), *zone->getComponent<Collider>(), false);
    carry(ball, 10, 25);
    EXPECT_EQ(zoneRec->count("triggerEnter:Ball"), 1);
}

TEST_F(EventTest, TriggersOnAMovingBodyFollowIt) {
    auto* zone = box("Mine", {6, 0, 0}, {1, 1, 1});
    auto* zoneRec = zone->addComponent<Recorder>();
    auto* grenade = sphere("Grenade", {0, 0, 0}, 0.1f);
    auto* rb = body(grenade, 0.4f);
    rb->setUseGravity(false);
    // A proximity trigger on a child of the grenade.
    auto* fuse = sphere("Fuse", {0, 0, 0}, 0.5f);
    fuse->transform().setParent(&grenade->transform());
    fuse->getComponent<Collider>()->setTrigger(true);
    auto* fuseRec = fuse->addComponent<Recorder>();
    auto* grenadeRec = grenade->addComponent<Recorder>();
    rb->setVelocity({10, 0, 0});
    seconds(0.6f);
    EXPECT_EQ(fuseRec->count("triggerEnter:Mine"), 1);
    EXPECT_EQ(grenadeRec->count("triggerEnter:Mine"), 1) << "the body's object hears its triggers too";
    EXPECT_EQ(zoneRec->count("triggerEnter:Fuse"), 1);
    EXPECT_EQ(fuse->getComponent<Collider>()->attachedRigidbody(), rb);
}

// A pile of crates dropped through a trigger: the callbacks arrive in the same
// order and the crates end in the same places every run, wherever the objects
// happen to sit in memory.
TEST_F(EventTest, TheSameSceneRunsTheSameEveryTime) {
    auto run = [](int padding) {
        Engine e;
        std::vector<std::unique_ptr<int[]>> junk;  // shift the heap between runs
        for (int i = 0; i < padding; ++i) junk.emplace_back(new int[97 * (i + 1)]);
        std::vector<std::string> log;
        auto* ground = SceneObject::create("Floor");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>(Vector3{40, 1, 40});
        auto* zone = SceneObject::create("Zone");
        zone->transform().setPosition({0, 1, 0});
        zone->addComponent<BoxCollider>(Vector3{3, 1, 3})->setTrigger(true);
        std::vector<SceneObject*> crates;
        for (int i = 0; i < 6; ++i) {
            auto* c = SceneObject::create("Crate" + std::to_string(i));
            c->transform().setPosition(
                {0.3f * static_cast<float>(i % 3) - 0.3f, 2.0f + 1.1f * static_cast<float>(i), 0.1f * i});
            c->addComponent<BoxCollider>(Vector3{1, 1, 1});
            c->addComponent<Rigidbody>();
            auto* rec = c->addComponent<Recorder>();
            rec->react = [&log, c](const std::string& kind, SceneObject* other) {
                log.push_back(c->name() + " " + kind + " " + other->name());
            };
            crates.push_back(c);
        }
        for (int i = 0; i < 240; ++i) e.step(1.0f / 60.0f);
        for (auto* c : crates) {
            Vector3 p = c->transform().position();
            log.push_back(c->name() + " at " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                          std::to_string(p.z));
        }
        return log;
    };
    auto first = run(0);
    auto second = run(7);
    EXPECT_GT(first.size(), 50u);
    EXPECT_EQ(first, second);
}

}  // namespace
