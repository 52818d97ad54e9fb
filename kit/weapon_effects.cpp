/*
 * Plays short particle bursts for hits, blasts, smoke and shot streaks, most with a sound, from
 * pools of reusable scene objects. A hit is first classed as a surface by layer, tag and name, and
 * the surface picks the kind of effect. Each play takes a copy from that kind's pool, moves it
 * into place, and only then emits particles and raises the kind's counter. Pools fill lazily, one
 * copy per play, and once full their copies are reused in turn.
 */
#include "kit/weapon_effects.h"

#include <algorithm>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/particle_system.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "kit/kit_layers.h"

namespace kit {

namespace {

// True when any word occurs anywhere in the name: "OilBarrel_02" becomes "oilbarrel_02" and
// matches "barrel". Only the name is lowered, and only A to Z, so the words must be given in lower
// case. Short words match widely.
bool nameHas(const std::string& name, std::initializer_list<std::string_view> words) {
    std::string lower;
    lower.reserve(name.size());
    for (char c : name) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    for (auto w : words)
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

// Sets up a system that stays idle by itself: no loop, no play on awake and a zero rate, so
// particles come only from the explicit emit calls. Callers then override whatever their effect
// needs.
eng::ParticleSystem* addSystem(eng::SceneObject* o, const char* shader, const eng::Color& c1,
                               const eng::Color& c2) {
    auto* ps = o->addComponent<eng::ParticleSystem>();
    ps->looping = false;
    ps->playOnAwake = false;
    ps->rateOverTime = 0;
    // World space leaves particles already in flight where they are when the pooled copy is moved
    // for its next use.
    ps->simulationSpace = eng::ParticleSpace::World;
    ps->startColor = c1;
    ps->startColor2 = c2;
    ps->colorOverLifetimeEnd = eng::Color{1, 1, 1, 0};
    ps->material = eng::Material::create(shader, eng::Color::white(), std::string("Kit/") + o->name());
    ps->maxParticles = 120;
    ps->randomSeed = 0;
    return ps;
}

}  // namespace

// Checks run from strongest to weakest and the first match wins: an object on the Enemy layer
// bleeds even if tagged "Metal". A null object gives dust.
Surface WeaponEffects::surfaceOf(const eng::SceneObject* o) {
    if (!o) return Surface::Dust;
    switch (o->layer()) {
        case kit::layers::Enemy:
        case kit::layers::EnemyHead:
        case kit::layers::NPCs:
        case kit::layers::Ragdoll:
        case kit::layers::Player:
            return Surface::Blood;
        case eng::Layers::Water:
            return Surface::Water;
        default:
            break;
    }
    // Tags are read from the hit object alone; only the name search below climbs to the parents.
    if (o->compareTag("Metal")) return Surface::Spark;
    if (o->compareTag("Water")) return Surface::Water;
    if (o->compareTag("Flesh")) return Surface::Blood;
    // Climbing the parents lets a plainly named part spark because it hangs under, say,
    // "Truck_01".
    for (const eng::SceneObject* p = o; p; p = p->parent())
        if (nameHas(p->name(), {"can", "barrel", "container", "tank", "lamp", "fence", "car", "truck",
                                "helicopter", "metal", "pipe", "rail"}))
            return Surface::Spark;
    return Surface::Dust;
}

// Builds one copy of an effect, not yet placed or emitting. The names are indexed by kind, so
// their order must follow the Kind enum, and kKinds, being the count, must not be passed.
eng::SceneObject* WeaponEffects::make(Kind k) {
    static const char* names[kKinds] = {"KitFX Dust",      "KitFX Spark", "KitFX Blood", "KitFX Water",
                                        "KitFX Explosion", "KitFX Smoke", "KitFX Tracer"};
    eng::SceneObject* o = eng::SceneObject::create(names[k]);
    o->setLayer(eng::Layers::IgnoreRaycast);
    switch (k) {
        case kDust: {
            auto* ps =
                addSystem(o, "Particles/Alpha Blended", eng::Color::hex(0x8a7d66), eng::Color::hex(0xb8ab90));
            ps->startLifetime = {0.5f, 0.9f};
            ps->startSpeed = {0.8f, 2.5f};
            ps->startSize = {0.08f, 0.2f};
            ps->gravityModifier = 0.3f;
            ps->shapeAngle = 30;
            ps->sizeOverLifetimeEnd = 2.5f;
            break;
        }
        case kSpark: {
            auto* ps =
                addSystem(o, "Particles/Additive", eng::Color::hex(0xffd27a), eng::Color::hex(0xfff2c0));
            ps->startLifetime = {0.15f, 0.35f};
            ps->startSpeed = {3.0f, 7.0f};
            ps->startSize = {0.02f, 0.04f};
            ps->gravityModifier = 1.0f;
            ps->shapeAngle = 40;
            ps->renderMode = eng::ParticleRenderMode::Stretched;
            ps->lengthScale = 0.03f;
            break;
        }
        case kBlood: {
            auto* ps =
                addSystem(o, "Particles/Alpha Blended", eng::Color::hex(0x7a0d0d), eng::Color::hex(0xb01818));
            ps->startLifetime = {0.3f, 0.6f};
            ps->startSpeed = {0.8f, 2.8f};
            ps->startSize = {0.05f, 0.14f};
            ps->gravityModifier = 1.2f;
            ps->shapeAngle = 35;
            break;
        }
        case kWater: {
            auto* ps =
                addSystem(o, "Particles/Alpha Blended", eng::Color::hex(0xc8dcec), eng::Color::hex(0xffffff));
            ps->startLifetime = {0.4f, 0.8f};
            ps->startSpeed = {2.0f, 4.0f};
            ps->startSize = {0.05f, 0.12f};
            ps->gravityModifier = 1.5f;
            ps->shapeAngle = 15;
            break;
        }
        case kExplosion: {
            auto* fire =
                addSystem(o, "Particles/Additive", eng::Color::hex(0xffb040), eng::Color::hex(0xff5a10));
            fire->startLifetime = {0.25f, 0.6f};
            fire->startSpeed = {3.0f, 9.0f};
            fire->startSize = {0.6f, 1.4f};
            fire->shape = eng::ParticleShape::Sphere;
            fire->shapeRadius = 0.5f;
            fire->drag = 2.0f;
            fire->sizeOverLifetimeEnd = 1.8f;
            eng::SceneObject* debris = eng::SceneObject::create("Debris", o);
            // The sparks are a second system on a child object, so they move with the fire and are
            // reached by emitAll's search through the children.
            auto* sparks =
                addSystem(debris, "Particles/Additive", eng::Color::hex(0xffe0a0), eng::Color::hex(0xffa040));
            sparks->startLifetime = {0.4f, 0.9f};
            sparks->startSpeed = {6.0f, 14.0f};
            sparks->startSize = {0.04f, 0.08f};
            sparks->gravityModifier = 1.0f;
            sparks->shape = eng::ParticleShape::Hemisphere;
            sparks->renderMode = eng::ParticleRenderMode::Stretched;
            sparks->lengthScale = 0.04f;
            break;
        }
        case kSmoke: {
            auto* ps = addSystem(o, "Particles/Alpha Blended", eng::Color{0.25f, 0.24f, 0.22f, 0.8f},
                                 eng::Color{0.45f, 0.43f, 0.4f, 0.7f});
            ps->startLifetime = {1.8f, 3.2f};
            ps->startSpeed = {0.6f, 2.0f};
            ps->startSize = {1.0f, 2.0f};
            // Negative gravity makes the smoke drift upwards.
            ps->gravityModifier = -0.05f;
            ps->shape = eng::ParticleShape::Hemisphere;
            ps->shapeRadius = 1.0f;
            ps->sizeOverLifetimeEnd = 2.5f;
            ps->drag = 0.5f;
            break;
        }
        case kTracer: {
            auto* ps =
                addSystem(o, "Particles/Additive", eng::Color::hex(0xfff0b0), eng::Color::hex(0xffd070));
            // BulletTracers divides by this same 250 to get the lifetime; change both together or
            // streaks will stop short of the target or overshoot it.
            ps->startSpeed = 250.0f;
            ps->startSize = 0.03f;
            ps->shape = eng::ParticleShape::Point;
            ps->renderMode = eng::ParticleRenderMode::Stretched;
            ps->lengthScale = 0.02f;
            // Replaces the fade to transparent from addSystem, so the streak stays bright to the
            // end of its flight.
            ps->colorOverLifetimeEnd = eng::Color::white();
            break;
        }
        case kKinds:
            break;
    }
    return o;
}

// Hands out a copy to play. References to copies destroyed elsewhere are dropped first, so the
// result is live and the pool refills by itself.
eng::SceneObject* WeaponEffects::take(Kind k) {
    auto& pool = pools_[k];
    pool.erase(
        std::remove_if(pool.begin(), pool.end(), [](const eng::Ref<eng::SceneObject>& r) { return !r; }),
        pool.end());
    // A poolSize below 1 counts as 1, which also keeps the modulo below from dividing by zero.
    if (static_cast<int>(pool.size()) < std::max(poolSize, 1)) {
        pool.push_back(make(k));
        return pool.back().get();
    }
    // With six copies, the seventh call reuses index 0 and stores 1; after index 5 it stores 6,
    // which wraps to 0. The copy reused may still have particles showing.
    int i = next_[k] % static_cast<int>(pool.size());
    next_[k] = i + 1;
    return pool[static_cast<size_t>(i)].get();
}

namespace {
// The count goes to each system, not to the object as a whole: an explosion with 30 emits 30 fire
// and 30 spark particles.
void emitAll(eng::SceneObject* o, int count) {
    for (auto* ps : o->getComponentsInChildren<eng::ParticleSystem>(true)) ps->emit(count);
}
}  // namespace

void WeaponEffects::ImpactEffects(const eng::RaycastHit& hit, bool melee) {
    ImpactEffects(hit.point, hit.normal, surfaceOf(hit.sceneObject), melee);
}

void WeaponEffects::ImpactEffects(const eng::Vector3& point, const eng::Vector3& normal, Surface surface,
                                  bool melee) {
    Kind k = surface == Surface::Blood   ? kBlood
             : surface == Surface::Spark ? kSpark
             : surface == Surface::Water ? kWater
                                         : kDust;
    eng::SceneObject* o = take(k);
    // A normal shorter than about 0.0001 can't be normalized reliably, so up stands in. The 0.02
    // offset then lifts the burst off the surface.
    eng::Vector3 n = normal.sqrMagnitude() > 1e-8f ? normal.normalized() : eng::Vector3::up();
    o->transform().setPositionAndRotation(point + n * 0.02f, eng::Quaternion::lookRotation(n));
    emitAll(o, melee ? 5 : (k == kSpark ? 12 : 8));
    ++played_[k];
    // Dust and water share impactSnd, which also replaces a missing flesh or metal clip. With no
    // clip at all the particles still play, silently.
    eng::AudioClipPtr clip = k == kBlood ? fleshSnd : k == kSpark ? metalSnd : impactSnd;
    if (!clip) clip = impactSnd;
    if (clip) eng::AudioSource::playClipAtPoint(clip, point, melee ? 0.9f : 0.6f);
}

void WeaponEffects::ExplosionEffect(const eng::Vector3& position) {
    eng::SceneObject* o = take(kExplosion);
    // The turn matters to the debris hemisphere; the fire is a sphere.
    o->transform().setPositionAndRotation(position, eng::Quaternion::euler(-90, 0, 0));
    emitAll(o, 30);
    ++played_[kExplosion];
    if (explosionSnd) eng::AudioSource::playClipAtPoint(explosionSnd, position, 1.0f);
}

void WeaponEffects::SmokeExplosionEffect(const eng::Vector3& position) {
    eng::SceneObject* o = take(kSmoke);
    o->transform().setPositionAndRotation(position, eng::Quaternion::euler(-90, 0, 0));
    emitAll(o, 14);
    ++played_[kSmoke];
}

void WeaponEffects::BulletTracers(const eng::Vector3& from, const eng::Vector3& to) {
    eng::Vector3 d = to - from;
    float len = d.magnitude();
    // Very short shots draw and count nothing, and the division by len below can't meet zero.
    if (len < 0.5f) return;
    eng::SceneObject* o = take(kTracer);
    o->transform().setPositionAndRotation(from, eng::Quaternion::lookRotation(d / len));
    if (auto* ps = o->getComponent<eng::ParticleSystem>()) {
        // Lifetime is distance over speed, so the streak dies at the target: 50 units give 0.2
        // seconds. Below 2.5 units the 0.01 floor applies.
        ps->startLifetime = std::max(len / 250.0f, 0.01f);
        ps->emit(1);
    }
    ++played_[kTracer];
}

// A copy may already have been destroyed by other means, hence the check on each reference.
void WeaponEffects::onDestroy() {
    // The effect copies live in the scene; they go with the one who made them.
    for (auto& pool : pools_)
        for (auto& r : pool)
            if (r) r->destroy();
}

void WeaponEffects::inspect(eng::Inspector& in) {
    // Raising this takes effect on later plays; lowering it removes no existing copies, which stay
    // in rotation.
    in("poolSize", poolSize);
    in.readOnly("dust", played_[kDust]);
    in.readOnly("spark", played_[kSpark]);
    in.readOnly("blood", played_[kBlood]);
    in.readOnly("water", played_[kWater]);
    in.readOnly("explosion", played_[kExplosion]);
    in.readOnly("smoke", played_[kSmoke]);
    in.readOnly("tracer", played_[kTracer]);
}

}  // namespace kit
