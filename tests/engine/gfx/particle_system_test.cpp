/*
 * Checks the life of a particle system: bursts and steady emission, the end of a one-shot, manual
 * emission, delay, pause, deactivation, and changes over a particle's life. The tests advance time
 * by calling simulate() with chosen steps, so the counts can be worked out by hand. Lifetimes are
 * set long where particles must survive the test, and short where their death is the point.
 */
#include "engine/gfx/particle_system.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/gfx_world.h"

using namespace eng;

namespace {
class ParticleTest : public ::testing::Test {
  protected:
    // The construction bracket holds back the component's awake until its fields are set. Without
    // it, playOnAwake and the bursts would be assigned too late for the time-0 burst to fire.
    ParticleSystem* make(bool playOnAwake, float rate, std::vector<ParticleBurst> bursts = {}) {
        SceneObject* o = SceneObject::create("fx");
        engine.beginConstruction();
        auto* ps = o->addComponent<ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        ps->rateOverTime = rate;
        ps->bursts = std::move(bursts);
        // A fixed seed makes the random values repeat from run to run.
        ps->randomSeed = 7;
        engine.endConstruction();
        return ps;
    }
    Engine engine;
};

TEST_F(ParticleTest, BurstOnPlayThenRateOverTime) {
    ParticleSystem* ps = make(true, 10, {{0, 25}, {0.5f, 5}});
    // Playing on awake fires the time-0 burst at once.
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 25);
    ps->duration = 1;
    ps->startLifetime = 10;
    ps->clear();
    ps->play();
    EXPECT_EQ(ps->particleCount(), 25);
    // A rate of 10 per second gives one particle for each step of 0.1 s.
    for (int i = 0; i < 4; ++i) ps->simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 25 + 4);
    ps->simulate(0.1f);  // crosses 0.5 s: the second burst
    EXPECT_EQ(ps->particleCount(), 25 + 5 + 5);
    for (int i = 0; i < 5; ++i) ps->simulate(0.1f);  // the end of the cycle loops: burst again
    // After the full second: 25 from the first burst, 10 from the rate, 5 from the burst at 0.5 s
    // and 25 from the new cycle. The lifetime of 10 s means none have died.
    EXPECT_EQ(ps->particleCount(), 25 + 10 + 5 + 25);
}

TEST_F(ParticleTest, ParticlesDieAndAOneShotStops) {
    ParticleSystem* ps = make(false, 0, {{0, 8}});
    ps->looping = false;
    ps->duration = 0.2f;
    ps->startLifetime = MinMaxFloat(0.3f, 0.5f);
    EXPECT_FALSE(ps->isAlive());
    ps->play();
    EXPECT_EQ(ps->particleCount(), 8);
    // 0.25 s is past the duration of 0.2 s, so emission ends, but short of the minimum lifetime of
    // 0.3 s, so all 8 remain. The system counts as alive until they are gone.
    ps->simulate(0.25f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isAlive());
    EXPECT_EQ(ps->particleCount(), 8);
    ps->simulate(0.3f);  // all older than 0.5 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, EmitCapsAtMaxAndGravityPullsDown) {
    ParticleSystem* ps = make(false, 0);
    ps->maxParticles = 20;
    // No speed and a point shape make the particles start exactly at the object, and world space
    // makes their positions include its height of 10.
    ps->startSpeed = 0;
    ps->startLifetime = 5;
    ps->gravityModifier = 1;
    ps->simulationSpace = ParticleSpace::World;
    ps->shape = ParticleShape::Point;
    ps->transform().setPosition({0, 10, 0});
    ps->emit(15);
    // Only 5 places are left under the cap of 20, so the second call adds 5 and drops the rest.
    ps->emit(15);
    EXPECT_EQ(ps->particleCount(), 20);
    for (const Particle& p : ps->particles()) EXPECT_NEAR(p.position.y, 10, 1e-4);
    ps->simulate(0.5f);
    // The limit depends on velocity being updated before position: with a gravity of 9.8 the
    // single step falls 4.9 x 0.5 = 2.45, while the exact 9.8 x 0.5² / 2 = 1.2 would leave the
    // particles above 8.
    for (const Particle& p : ps->particles()) EXPECT_LT(p.position.y, 8.0f);
    // A negative count is ignored and removes nothing.
    ps->emit(-3);
    EXPECT_EQ(ps->particleCount(), 20);
}

TEST_F(ParticleTest, StartDelayPausingAndDeactivation) {
    ParticleSystem* ps = make(false, 0, {{0, 3}});
    ps->startDelay = 0.3f;
    ps->startLifetime = 5;
    ps->play();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 0);
    // The total of 0.4 s passes the delay of 0.3 s, and the time-0 burst fires within that same
    // step.
    ps->simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->pause();
    Vector3 before = ps->particles()[0].position;
    // A paused system ignores simulate(), so its particles neither move nor age.
    ps->simulate(1.0f);
    EXPECT_EQ(ps->particles()[0].position, before);
    ps->play();  // resumes
    EXPECT_FALSE(ps->isPaused());
    // Deactivating the object discards its particles and takes the system off the GfxWorld list.
    ps->gameObject()->setActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(engine.system<GfxWorld>().particleSystems().size(), 0u);
}

TEST_F(ParticleTest, SizeAndColourChangeOverLifeAndScaleFollowsTheMode) {
    SceneObject* parent = SceneObject::create("parent");
    parent->transform().setLocalScale({2, 2, 2});
    SceneObject* o = SceneObject::create("fx", parent);
    o->transform().setLocalScale({0.5f, 0.5f, 0.5f});
    auto* ps = o->addComponent<ParticleSystem>();
    ps->playOnAwake = false;
    EXPECT_FLOAT_EQ(ps->scaleFactor(), 1.0f);  // 2 x 0.5 through the hierarchy
    // Local mode uses the object's own scale and leaves out the parent's.
    ps->scalingMode = ParticleScaling::Local;
    EXPECT_FLOAT_EQ(ps->scaleFactor(), 0.5f);

    ps->startSize = 2;
    ps->startLifetime = 1;
    ps->startColor = Color::white();
    ps->sizeOverLifetimeEnd = 0;
    ps->colorOverLifetimeEnd = Color{1, 1, 1, 0};
    ps->emit(1);
    EXPECT_FLOAT_EQ(ps->particles()[0].size, 1.0f);  // 2 x local scale 0.5
    // At half of the 1 s lifetime the size is halfway from 1 to 0 and the alpha halfway from 1 to
    // 0.
    ps->simulate(0.5f);
    EXPECT_NEAR(ps->particles()[0].size, 0.5f, 1e-4);
    EXPECT_NEAR(ps->particles()[0].color.a, 0.5f, 1e-4);
}

}  // namespace
