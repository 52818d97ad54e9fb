#pragma once
// Simple CPU particles for muzzle flashes, sparks, dust, blood, explosions and
// smoke. Particles are emitted at a rate and in bursts (bursts at time 0 fire
// when the system starts playing), live for a random lifetime, move with a
// start speed along the emission shape (its axis is the object's forward),
// fall with gravity and change colour and size over their life. The renderer
// draws them as camera-facing quads with the system's material.
//
// Effects draw their randomness from the system's own generator, not the
// game's, so visual effects never shift the gameplay's random sequence.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/material.h"

namespace eng {

struct MinMaxFloat {
    float min = 1, max = 1;
    MinMaxFloat() = default;
    MinMaxFloat(float v) : min(v), max(v) {}  // NOLINT: a constant reads naturally
    MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    int cycles = 1;         // repeats of the burst
    float interval = 0.1f;  // seconds between repeats
};

enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Box };
enum class ParticleSpace { Local, World };
// Hierarchy: the world scale scales the effect; Local: only the system's own scale.
enum class ParticleScaling { Hierarchy, Local };
enum class ParticleRenderMode { Billboard, Stretched, Horizontal };

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    float size = 1;
    float rotation = 0;  // degrees about the view axis
    Color startColor = Color::white();
    Color color = Color::white();
};

class ParticleSystem : public Component {
    VS_COMPONENT(ParticleSystem)
  public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& o);

    // Main.
    float duration = 1.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    MinMaxFloat startLifetime{1.0f};
    MinMaxFloat startSpeed{5.0f};
    MinMaxFloat startSize{1.0f};
    MinMaxFloat startRotation{0.0f};
    Color startColor = Color::white();
    Color startColor2 = Color::white();  // each particle's colour is a random blend of the two
    float gravityModifier = 0.0f;
    float drag = 0.0f;  // share of speed lost per second
    ParticleSpace simulationSpace = ParticleSpace::Local;
    ParticleScaling scalingMode = ParticleScaling::Hierarchy;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    int maxParticles = 500;
    // Emission.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    // Shape.
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f;  // cone half angle, degrees
    float shapeRadius = 1.0f;
    Vector3 boxSize{1, 1, 1};
    // Over the lifetime (multipliers from birth to death).
    Color colorOverLifetimeStart = Color::white();
    Color colorOverLifetimeEnd = Color::white();
    float sizeOverLifetimeStart = 1.0f;
    float sizeOverLifetimeEnd = 1.0f;
    // Drawing.
    MaterialPtr material;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 2.0f;  // stretched: length per unit of speed
    bool rendererEnabled = true;
    // Seed of the effect's own generator; 0 gives each system a different one.
    uint32_t randomSeed = 0;

    void play(bool withChildren = true);
    // Stops emitting; with `clearParticles` the live particles go too.
    void stop(bool withChildren = true, bool clearParticles = false);
    void pause(bool withChildren = true);
    void clear(bool withChildren = true);
    // Emits `count` particles now (even when not playing).
    void emit(int count);
    // Advances the effect by dt seconds (the engine calls it every frame).
    void simulate(float dt);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool isEmitting() const { return playing_ && emitting_; }
    // Still playing or particles left.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current cycle.
    float time() const { return cycleTime_; }
    // Scale applied to sizes, speeds and the shape (from the transform and scalingMode).
    float scaleFactor() const;
    // Matrix from the simulation space to the world (identity for world space).
    Matrix4 simulationToWorld() const;

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void inspect(Inspector& in) override;

  private:
    template <class T>
    friend class GfxList;
    void emitOne(float scale, const Matrix4& toSim);
    float random01();
    float range(const MinMaxFloat& r) { return r.min + (r.max - r.min) * random01(); }
    template <class F>
    void forSelfAndChildren(bool withChildren, F&& f);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    float delayLeft_ = 0;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    uint32_t rng_ = 0;
    int gfxSlot_ = -1;
};

}  // namespace eng
