/*
 * Emits, moves and ages particles on the CPU. play() arms the emission clock, then onFrame() calls
 * simulate(), which first advances and compacts the living particles and then emits new ones by
 * rate and by burst. Particles are stored in simulation space, and simulationToWorld() gives the
 * matrix that places them in the world. emitting_ says whether new particles may appear, while
 * playing_ stays set until the last one has died.
 */
#include "engine/gfx/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/gfx_world.h"

namespace eng {
namespace {
constexpr float kGravity = 9.81f;
// Bounds the work of one step when a long frame meets a short duration; time left after this many
// cycles is dropped.
constexpr int kMaxCyclesPerStep = 64;
constexpr float kSlack = 1e-4f;

uint32_t freshSeed() {
    // A fixed sequence, so runs replay the same effects.
    static uint32_t counter = 0x9e3779b9u;
    counter = counter * 1664525u + 1013904223u;
    // Setting the low bit keeps the seed from being zero, a state xorshift can never leave.
    return counter | 1u;
}
}  // namespace

// Copies settings only. Living particles, clocks, play flags and the random state are left out, so
// the copy starts idle.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      duration(o.duration),
      looping(o.looping),
      playOnAwake(o.playOnAwake),
      startDelay(o.startDelay),
      startLifetime(o.startLifetime),
      startSpeed(o.startSpeed),
      startSize(o.startSize),
      startRotation(o.startRotation),
      startColor(o.startColor),
      startColor2(o.startColor2),
      gravityModifier(o.gravityModifier),
      drag(o.drag),
      simulationSpace(o.simulationSpace),
      scalingMode(o.scalingMode),
      simulationSpeed(o.simulationSpeed),
      useUnscaledTime(o.useUnscaledTime),
      maxParticles(o.maxParticles),
      rateOverTime(o.rateOverTime),
      bursts(o.bursts),
      shape(o.shape),
      shapeAngle(o.shapeAngle),
      shapeRadius(o.shapeRadius),
      boxSize(o.boxSize),
      colorOverLifetimeStart(o.colorOverLifetimeStart),
      colorOverLifetimeEnd(o.colorOverLifetimeEnd),
      sizeOverLifetimeStart(o.sizeOverLifetimeStart),
      sizeOverLifetimeEnd(o.sizeOverLifetimeEnd),
      material(o.material),
      renderMode(o.renderMode),
      lengthScale(o.lengthScale),
      rendererEnabled(o.rendererEnabled),
      randomSeed(o.randomSeed) {}

// Seeds itself on first use, since a zero rng_ means unseeded. The top 24 bits divided by 2^24 fit
// a float exactly, so the result is at least 0 and stays below 1.
float ParticleSystem::random01() {
    // xorshift32
    uint32_t x = rng_ ? rng_ : (rng_ = randomSeed ? randomSeed : freshSeed());
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng_ = x;
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

template <class F>
void ParticleSystem::forSelfAndChildren(bool withChildren, F&& f) {
    if (!withChildren || !gameObject()) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : gameObject()->getComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::play(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // On a paused system play() only resumes; the clock, the debt and the random sequence
        // carry on where they were.
        if (p.paused_) {
            p.paused_ = false;
            return;
        }
        // Restarting from a fixed seed makes each play repeat the same random sequence.
        if (p.randomSeed) p.rng_ = p.randomSeed;
        p.playing_ = true;
        p.emitting_ = true;
        p.cycleTime_ = 0;
        p.emitDebt_ = 0;
        p.delayLeft_ = std::max(p.startDelay, 0.0f);
        if (p.delayLeft_ <= 0) {
            // Bursts at time zero are fired here because simulate() only fires those strictly
            // after the start of its interval. With a delay, simulate() fires them once the delay
            // runs out.
            for (const ParticleBurst& b : p.bursts)
                if (b.time <= kSlack && b.count > 0) p.emit(b.count);
        }
    });
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    forSelfAndChildren(withChildren, [clearParticles](ParticleSystem& p) {
        p.emitting_ = false;
        p.paused_ = false;
        if (clearParticles) p.particles_.clear();
        // Particles still alive keep playing_ set so that they can finish; simulate() clears it
        // after the last one dies.
        if (p.particles_.empty()) p.playing_ = false;
    });
}

void ParticleSystem::pause(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        if (p.playing_ || !p.particles_.empty()) p.paused_ = true;
    });
}

void ParticleSystem::clear(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

float ParticleSystem::scaleFactor() const {
    Vector3 s = scalingMode == ParticleScaling::Local ? transform().localScale() : transform().lossyScale();
    // Averages the axes into one factor, so scale (2, 2, 5) gives 3. Absolute values keep a
    // mirrored axis from cancelling the others.
    return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
}

Matrix4 ParticleSystem::simulationToWorld() const {
    if (simulationSpace == ParticleSpace::World) return Matrix4::identity();
    // Scale is left out because emitOne() has already applied it to offsets, speeds and sizes;
    // including it would count it twice.
    return Matrix4::trs(transform().position(), transform().rotation(), Vector3::one());
}

void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    // New particles never push out old ones. With maxParticles 100 and 95 alive, emit(20) adds 5.
    int room = std::max(maxParticles, 0) - particleCount();
    count = std::min(count, room);
    if (count <= 0) return;
    float scale = scaleFactor();
    // In world space the emitter's pose is baked in at birth, so particles stay behind when the
    // object moves. In local space they are stored relative to it and follow.
    Matrix4 toSim = simulationSpace == ParticleSpace::World
                        ? Matrix4::trs(transform().position(), transform().rotation(), Vector3::one())
                        : Matrix4::identity();
    for (int i = 0; i < count; ++i) emitOne(scale, toSim);
}

void ParticleSystem::emitOne(float scale, const Matrix4& toSim) {
    Vector3 pos, dir{0, 0, 1};
    auto randomUnit = [&] {
        // Uniform direction: z uniform in [-1, 1], angle uniform.
        float z = random01() * 2 - 1, a = random01() * 2 * mathf::kPi;
        // The clamp keeps rounding from passing a negative number to the square root.
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        return Vector3{r * std::cos(a), r * std::sin(a), z};
    };
    switch (shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            dir = randomUnit();
            if (shape == ParticleShape::Hemisphere) dir.z = std::fabs(dir.z);
            // The cube root spreads particles evenly through the volume instead of crowding the
            // centre: a draw of 0.125 lands at half the radius.
            pos = dir * (shapeRadius * std::cbrt(random01()));
            break;
        }
        case ParticleShape::Cone: {
            // The square root likewise spreads positions evenly over the disc.
            float a = random01() * 2 * mathf::kPi, r = std::sqrt(random01());
            Vector3 radial{std::cos(a), std::sin(a), 0};
            pos = radial * (r * shapeRadius);
            // The tilt grows with distance from the axis, so with a 30 degree shapeAngle a
            // particle at half the radius leans 15 degrees and one at the centre goes straight
            // ahead.
            float tilt = mathf::clamp(shapeAngle, 0.0f, 90.0f) * mathf::kDeg2Rad * r;
            dir = radial * std::sin(tilt) + Vector3{0, 0, std::cos(tilt)};
            break;
        }
        case ParticleShape::Box:
            pos = {(random01() - 0.5f) * boxSize.x, (random01() - 0.5f) * boxSize.y,
                   (random01() - 0.5f) * boxSize.z};
            break;
    }
    Particle p;
    p.position = toSim.multiplyPoint(pos * scale);
    p.velocity = toSim.multiplyVector(dir) * (range(startSpeed) * scale);
    // The minimum keeps the division by lifetime in simulate() away from zero.
    p.lifetime = std::max(range(startLifetime), 0.001f);
    p.startSize = std::max(range(startSize), 0.0f) * scale;
    p.size = p.startSize * sizeOverLifetimeStart;
    p.rotation = range(startRotation);
    p.startColor = Color::lerp(startColor, startColor2, random01());
    Color k = colorOverLifetimeStart;
    p.color = {p.startColor.r * k.r, p.startColor.g * k.g, p.startColor.b * k.b, p.startColor.a * k.a};
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    // Stopped with nothing left alive (most effects, most frames): nothing to move or emit.
    if (paused_ || dt <= 0 || (!playing_ && particles_.empty())) return;
    dt *= std::max(simulationSpeed, 0.0f);
    // Move and age the living particles.
    Vector3 gravity{0, -kGravity * gravityModifier, 0};
    // Particles in local space are turned by the object's rotation when drawn, so gravity is
    // turned the opposite way first to keep pulling down in the world.
    if (simulationSpace == ParticleSpace::Local && gameObject())
        gravity = transform().rotation().inverse() * gravity;
    // Drag 2 over 0.1 s keeps 0.8 of the velocity. The clamp stops a large drag or a long step
    // from reversing it.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        float t = p.age / p.lifetime;
        Color k = Color::lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
        p.color = {p.startColor.r * k.r, p.startColor.g * k.g, p.startColor.b * k.b, p.startColor.a * k.a};
        p.size = p.startSize * mathf::lerp(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
        // Survivors are packed to the front in order. w never passes i, so no unread particle is
        // overwritten.
        particles_[w++] = p;
    }
    particles_.resize(w);

    // Emission comes after movement, so particles born in this step are not aged until the next.
    if (playing_ && emitting_) {
        float run = dt;
        if (delayLeft_ > 0) {
            delayLeft_ -= run;
            if (delayLeft_ > 0) return;
            // Only the time past the end of the delay is used: 0.05 s of delay in a 0.1 s step
            // leaves 0.05 s of emission.
            run = -delayLeft_;
            delayLeft_ = 0;
            for (const ParticleBurst& b : bursts)
                if (b.time <= kSlack && b.count > 0) emit(b.count);
        }
        float cycle = std::max(duration, 0.01f);
        // Each pass covers time up to the end of the cycle at most. With duration 1, cycleTime_
        // 0.95 and run 0.1, one pass reaches 1 and the next covers 0.05 of the new cycle.
        for (int guard = 0; run > 0 && guard < kMaxCyclesPerStep; ++guard) {
            float from = cycleTime_;
            float to = std::min(cycleTime_ + run, cycle);
            if (to > cycle - kSlack) to = cycle;
            run -= to - from;
            emitDebt_ += std::max(rateOverTime, 0.0f) * (to - from);
            // The small slack keeps sums of frame times such as 10 x 0.1 s from falling short.
            int n = static_cast<int>(emitDebt_ + kSlack);
            // The fraction is carried over: rate 25 and steps of 0.1 s give 2.5, so 2 are emitted,
            // then 3. The slack can make n slightly larger than the debt, hence the clamp at zero.
            emitDebt_ = std::max(emitDebt_ - static_cast<float>(n), 0.0f);
            emit(n);
            for (const ParticleBurst& b : bursts)
                for (int k = 0; k < std::max(b.cycles, 1); ++k) {
                    float bt = b.time + k * std::max(b.interval, 0.0f);
                    // The interval leaves out its start and includes its end, so a burst on the
                    // border of two steps fires once. Time 0.5 with 3 cycles and interval 0.1
                    // fires at about 0.5, 0.6 and 0.7.
                    if (bt > from + kSlack && bt <= to + kSlack && b.count > 0) emit(b.count);
                }
            cycleTime_ = to;
            if (cycleTime_ >= cycle - kSlack) {
                if (!looping) {
                    emitting_ = false;
                    break;
                }
                cycleTime_ = 0;
                // The wrap puts the clock back at zero, which the interval test above leaves out,
                // so bursts at time zero are fired here for the new cycle.
                for (const ParticleBurst& b : bursts)
                    if (b.time <= kSlack && b.count > 0) emit(b.count);
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::onEnable() {
    if (GfxWorld* w = GfxWorld::current()) w->add(this);
    // Plays only this system; children with playOnAwake start from their own onEnable().
    if (playOnAwake) play(false);
}

void ParticleSystem::onDisable() {
    if (GfxWorld* w = GfxWorld::current()) w->remove(this);
    // Nothing survives a disable. Enabling again starts afresh through playOnAwake or a later
    // play(), which resets the clocks.
    particles_.clear();
    playing_ = emitting_ = paused_ = false;
}

void ParticleSystem::onFrame() {
    simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::inspect(Inspector& in) {
    in("duration", duration);
    in("looping", looping);
    in("rateOverTime", rateOverTime);
    in("gravityModifier", gravityModifier);
    in("maxParticles", maxParticles);
    in.readOnly("isPlaying", isPlaying());
    in.readOnly("particleCount", particleCount());
}

}  // namespace eng
