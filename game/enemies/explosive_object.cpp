/*
 * Takes damage until its hit points run out, then explodes once and hurts what stands in view
 * around it. ApplyDamage starts the Blast routine, which waits, plays the effects, drops an item,
 * hides the object and passes each collider in the radius to hitTarget. Another explosive among
 * them gets ApplyDamage in turn, so blasts can chain, each after its own delay. CleanUp then waits
 * for the sound and either resets the object for its pool or destroys it. A shared registry lists
 * the living objects for active().
 */
#include "game/enemies/explosive_object.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/location_damage.h"
#include "kit/fps_player.h"
#include "kit/object_pool.h"
#include "kit/player_weapons.h"
#include "kit/weapon_effects.h"

namespace game {

namespace {
constexpr int kLayerDefault = kit::layers::Default;
constexpr int kLayerPlayer = kit::layers::Player;
constexpr int kLayerEnemy = kit::layers::Enemy;

// Built on first use. Objects enter in onCreate and leave in onDestroy, so disabled ones stay
// listed and active() filters them out.
std::vector<eng::Ref<ExplosiveObject>>& registry() {
    static std::vector<eng::Ref<ExplosiveObject>> list;
    return list;
}
}  // namespace

std::vector<ExplosiveObject*> ExplosiveObject::active() {
    std::vector<ExplosiveObject*> out;
    auto& list = registry();
    // Dead references must go first, since the loop below dereferences each entry.
    std::erase_if(list, [](const eng::Ref<ExplosiveObject>& r) { return !r; });
    for (auto& r : list)
        if (r->isActiveAndEnabled()) out.push_back(r.get());
    return out;
}

void ExplosiveObject::onDestroy() {
    std::erase_if(registry(), [this](const eng::Ref<ExplosiveObject>& r) { return !r || r.get() == this; });
}

void ExplosiveObject::onCreate() {
    registry().emplace_back(this);
    if (!aSource) aSource = gameObject()->getComponent<eng::AudioSource>();
}

void ExplosiveObject::onStart() {
    if (!WeaponEffectsComponent)
        if (kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get())
            WeaponEffectsComponent = pw->WeaponEffectsComponent;
    // Overwrites any value set before, so a pooled object comes back with the hit points it
    // started with.
    initialHitPoints = hitPoints;
}

// The detonated flag lets one blast start; damage during the delay still lowers hitPoints but has
// no other effect.
void ExplosiveObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    // (canShowShell: the kit's impact marks are never attached to what they hit,
    // so there is nothing below the object to hide.)
    if (!detonated && hitPoints <= 0) {
        detonated = true;
        startRoutine(Blast());
    }
}

float ExplosiveObject::damageAt(float distance) const {
    // Falls off in a straight line: 200 damage with radius 8 gives 150 at distance 2 and 0 from 8
    // outwards. The lower bound on the radius prevents a division by zero.
    return explosionDamage * eng::mathf::clamp01(1.0f - distance / std::max(radius, 1e-3f));
}

eng::Vector3 ExplosiveObject::centre() const {
    // Mostly the first collider is the solid one: no list for that.
    if (eng::Collider* c = gameObject()->getComponent<eng::Collider>(); c && !c->isTrigger())
        return c->bounds().center;
    for (eng::Collider* c : gameObject()->getComponents<eng::Collider>())
        if (!c->isTrigger()) return c->bounds().center;
    return transform().position();
}

int ExplosiveObject::climbDropKind(float draw) {
    // For an even draw from 0 to 1 the odds are 30% for kind 0, 50% for 3, 10% for 4 and 10% for
    // 5.
    if (draw <= 0.3f) return 0;
    if (draw <= 0.8f) return 3;
    if (draw <= 0.9f) return 4;
    return 5;
}

void ExplosiveObject::DropByIndex() {
    // A negative index means no drop. In CLIMB any other value just permits one: the kind is
    // rolled and written back, and as it is not negative a reused object rolls again. Modes other
    // than NORMAL and CLIMB drop nothing.
    if (dropByIndex < 0) return;
    int kind = -1;
    if (LastDataManager::gameMode == GameMode::NORMAL) {
        kind = dropByIndex;
    } else if (LastDataManager::gameMode == GameMode::CLIMB) {
        kind = climbDropKind(eng::Random::value());
        dropByIndex = kind;
    }
    if (kind < 0) return;
    dropItemM::drop(kind, transform().position() + eng::Vector3{0, 0.6f, 0});
}

void ExplosiveObject::setSolid(bool on) {
    for (auto* r : gameObject()->getComponentsInChildren<eng::MeshRenderer>(true)) r->setEnabled(on);
    for (auto* c : gameObject()->getComponentsInChildren<eng::Collider>(true)) c->setEnabled(on);
    if (auto* rb = gameObject()->getComponent<eng::Rigidbody>()) {
        // A body that is switched back on must not carry on with the speed it had before.
        if (on) rb->setVelocity({});
        rb->setEnabled(on);
    }
}

void ExplosiveObject::ResetExplosiveObject() {
    stopAllRoutines();
    detonated = false;
    audioPlayed = false;
    exploded_ = false;
    hitPoints = initialHitPoints;
    setSolid(true);
}

bool ExplosiveObject::soundFinished() const {
    // No source or no clip: nothing to wait for.
    eng::AudioSource* s = aSource.get();
    // Without audioPlayed, a source that hasn't started yet would count as finished.
    if (!s || !s->clip) return true;
    return audioPlayed && !s->isPlaying();
}

eng::Routine ExplosiveObject::Blast() {
    co_await eng::waitSeconds(damageDelay);
    // Taken before setSolid(false), which switches off the colliders that centre() reads.
    const eng::Vector3 c = centre();
    const eng::Vector3 at = transform().position();
    if (kit::WeaponEffects* fx = WeaponEffectsComponent.get()) {
        if (!explosiveParticle) fx->ExplosionEffect(at);
        fx->SmokeExplosionEffect(at);
    }
    DropByIndex();
    // Has to come before the sight rays, which start inside the object and could otherwise hit its
    // own colliders.
    setSolid(false);
    if (eng::AudioSource* s = aSource.get(); s && s->clip) {
        float ts = eng::Time::timeScale();
        // The pitch follows the time scale, so slow motion deepens the sound: at half speed it
        // lies between 0.375 and 0.5.
        s->pitch = eng::Random::range(0.75f * ts, ts);
        s->play();
    }
    // Set even when there was nothing to play; it marks that the sound step is over.
    audioPlayed = true;
    exploded_ = true;
    for (eng::Collider* col : eng::Physics::overlapSphere(c, radius, blastMask)) {
        if (!col || col->gameObject() == gameObject() || col->gameObject()->transform().isChildOf(&transform()))
            continue;
        hitTarget(*col, c);
    }
    hitCollider.reset();
    hitRigidbody.reset();
    startRoutine(CleanUp());
}

// Damages and pushes one collider if the first thing on the ray to its centre is that collider.
// Cover in between, or damage below 1, spares it both.
void ExplosiveObject::hitTarget(eng::Collider& col, const eng::Vector3& c) {
    hitCollider = &col;
    eng::SceneObject* o = col.gameObject();
    const eng::Vector3 target = col.bounds().center;
    const eng::Vector3 to = target - c;
    const float dist = to.magnitude();
    if (dist > 1e-4f) {
        // The overlap also finds colliders whose edge is inside the radius but whose centre is
        // outside, hence the longer ray. Damage goes by the centre, though: with radius 8, a
        // centre at 9 gives 0 and the target is skipped.
        auto sight = eng::Physics::raycast(c, to / dist, 2 * radius, kSightMask);
        if (!sight) return;
        explosionDamageAmt = damageAt(dist);
        if (explosionDamageAmt < 1 || sight->collider != &col) return;
    } else {
        // At almost no distance the ray would have no direction, so the target takes full damage
        // without a sight test.
        explosionDamageAmt = explosionDamage;
    }
    kit::DamageInfo blast;
    blast.amount = explosionDamageAmt;
    blast.attackerPos = c;
    blast.point = target;
    blast.attacker = &transform();
    blast.isExplosion = true;
    switch (o->layer()) {
        case kLayerDefault:
            if (auto* other = o->getComponentInParent<ExplosiveObject>())
                other->ApplyDamage(explosionDamageAmt);
            else if (kit::DamageReceiver* r = kit::findDamageReceiver(o))
                r->receiveDamage(blast);
            break;
        case kLayerPlayer:
            if (auto* p = o->getComponent<kit::FPSPlayer>()) {
                // The player takes a random 20 to 30 plus one point per full 30 of blast damage,
                // so 150 adds 5. Distance thus matters far less than for other targets.
                float d = static_cast<float>(eng::Random::range(20, 30) + static_cast<int>(explosionDamageAmt / 30));
                p->ApplyDamage(d, nullptr, false);
            }
            break;
        case kLayerEnemy:
            if (auto* cd = o->getComponent<CharacterDamage>()) cd->ApplyDamage(blast);
            if (auto* ld = o->getComponent<LocationDamage>()) ld->ApplyDamage(blast);
            break;
        default:
            break;
    }
    if (eng::Rigidbody* rb = o->getComponent<eng::Rigidbody>(); rb && !rb->isKinematic()) {
        hitRigidbody = rb;
        // Scaling the impulse by mass gives light and heavy bodies the same change of speed at the
        // same distance.
        rb->addExplosionForce(blastForce * rb->mass(), c, radius, 3.0f, eng::ForceMode::Impulse);
    }
}

eng::Routine ExplosiveObject::CleanUp() {
    while (!soundFinished()) co_await eng::waitSeconds(0.2f);
    // Index 0 means the object has no pool. A pooled one is made solid and whole again before it
    // is handed back, ready for its next use.
    if (objectPoolIndex != 0) {
        ResetExplosiveObject();
        kit::ObjectPool::recycle(objectPoolIndex, gameObject());
    } else {
        // Stuck arrows fall free before the object goes.
        for (auto* rb : gameObject()->getComponentsInChildren<eng::Rigidbody>(true)) {
            eng::SceneObject* s = rb->gameObject();
            if (s == gameObject() || !s->compareTag("Usable")) continue;
            // Detached with its world position kept, so it isn't destroyed along with its parent.
            s->transform().setParent(nullptr, true);
            rb->setKinematic(false);
            rb->setUseGravity(true);
        }
        gameObject()->destroy();
    }
}

void ExplosiveObject::onCloned(const eng::CloneMap& map) {
    map.remap(aSource);
}

void ExplosiveObject::inspect(eng::Inspector& in) {
    in("hitPoints", hitPoints);
    in("initialHitPoints", initialHitPoints);
    in("explosionDamage", explosionDamage);
    in("damageDelay", damageDelay);
    in("blastForce", blastForce);
    in("radius", radius);
    in("objectPoolIndex", objectPoolIndex);
    in("explosiveParticle", explosiveParticle);
    in("dropByIndex", dropByIndex);
    in.readOnly("detonated", detonated);
    in.readOnly("audioPlayed", audioPlayed);
}

}  // namespace game
