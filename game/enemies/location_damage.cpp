#include "game/enemies/location_damage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/battle/climb_rules.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/player_ref.h"
#include "game/player/battle_ui.h"
#include "game/player/hit_marker.h"
#include "kit/damage_receiver.h"
#include "kit/fps_player.h"
#include "kit/npc_ai.h"

namespace game {

namespace {

// How far a collider's shape reaches from its object's local origin, in the
// object's own units; negative when its shape has no such bound.
float localReach(const eng::Collider& c) {
    float shape = -1;
    switch (c.shape()) {
        case eng::Collider::Shape::Box:
            shape = static_cast<const eng::BoxCollider&>(c).size().magnitude() * 0.5f;
            break;
        case eng::Collider::Shape::Sphere:
            shape = static_cast<const eng::SphereCollider&>(c).radius();
            break;
        case eng::Collider::Shape::Capsule: {
            const auto& cap = static_cast<const eng::CapsuleCollider&>(c);
            shape = cap.height() * 0.5f + cap.radius();
            break;
        }
        default:
            return -1;
    }
    return std::isfinite(shape) ? c.center().magnitude() + std::fabs(shape) : -1;
}

// How much a transform and those above it stretch a length at most: the
// product of the largest scales down the chain (no rotation between them can
// stretch more).
float stretchOf(const eng::Transform* t) {
    float s = 1;
    for (; t; t = t->parent()) {
        const eng::Vector3& l = t->localScale();
        s *= std::max({std::fabs(l.x), std::fabs(l.y), std::fabs(l.z)});
    }
    return s;
}

// Every hit box that exists, and the colliders in the world on their
// objects, each with the radius of a ball about its object's position that
// holds its shape. Gathered again when the scene's structure (objects,
// components, which are active and enabled), a scale, a parent or a shape
// moved, or a box came or went.
struct HitBoxes {
    struct Box {
        const eng::Transform* transform;  // the collider's object's
        float ball;
    };
    std::vector<const detail::ListedHitBox*> all;
    std::vector<Box> inWorld;
    bool unbounded = false;  // a collider in the world whose shape has no bound
    std::uint64_t structure = 0, scales = 0, shapes = 0;
    bool stale = true;

    void refresh() {
        const std::uint64_t structureNow = eng::SceneObject::structureStamp();
        const std::uint64_t scalesNow = eng::Transform::scaleStamp();
        const std::uint64_t shapesNow = eng::Collider::shapeStamp();
        if (!stale && structure == structureNow && scales == scalesNow && shapes == shapesNow) return;
        stale = false;
        structure = structureNow;
        scales = scalesNow;
        shapes = shapesNow;
        inWorld.clear();
        unbounded = false;
        for (const detail::ListedHitBox* listed : all) {
            eng::SceneObject* o = static_cast<const LocationDamage*>(listed)->gameObject();
            if (!o || !o->activeInHierarchy()) continue;
            float stretch = -1;
            for (const auto& component : o->components()) {
                auto* c = eng::detail::componentAs<eng::Collider>(component.get());
                if (!c || !c->isActiveAndEnabled()) continue;
                const float local = localReach(*c);
                unbounded = unbounded || local < 0;
                if (stretch < 0) stretch = stretchOf(&o->transform());
                inWorld.push_back({&o->transform(), stretch * local});
            }
        }
    }
};

HitBoxes& hitBoxes() {
    static HitBoxes boxes;
    return boxes;
}

}  // namespace

namespace detail {

ListedHitBox::ListedHitBox() {
    hitBoxes().all.push_back(this);
    hitBoxes().stale = true;
}

ListedHitBox::ListedHitBox(const ListedHitBox&) : ListedHitBox() {}

ListedHitBox::~ListedHitBox() {
    auto& all = hitBoxes().all;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    hitBoxes().stale = true;
}

}  // namespace detail

bool LocationDamage::anyNear(const eng::Vector3& from, const eng::Vector3& dir, float length, float reach) {
    HitBoxes& boxes = hitBoxes();
    boxes.refresh();
    if (boxes.unbounded) return true;
    const eng::Vector3 to = from + dir * length;
    const eng::Vector3 lo{std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)};
    const eng::Vector3 hi{std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)};
    for (const HitBoxes::Box& box : boxes.inWorld) {
        const eng::Vector3 centre = box.transform->position();
        // Far outside the segment's box on some axis: clear of the segment.
        const float room = box.ball + reach;
        if (centre.x < lo.x - room || centre.x > hi.x + room || centre.y < lo.y - room ||
            centre.y > hi.y + room || centre.z < lo.z - room || centre.z > hi.z + room)
            continue;
        const float along = std::clamp(eng::Vector3::dot(centre - from, dir), 0.0f, length);
        // A NaN anywhere fails the test and counts as near.
        if (!((centre - (from + dir * along)).sqrMagnitude() > room * room)) return true;
    }
    return false;
}

void LocationDamage::onCreate() {
    if (!AIComponent) AIComponent = gameObject()->getComponentInParent<kit::AI>();
    if (!thisRigidBody) thisRigidBody = gameObject()->getComponentInParent<eng::Rigidbody>();
}

void LocationDamage::onEnable() {
    headShotState = false;
}

void LocationDamage::ApplyDamage(const kit::DamageInfo& hit) {
    kit::AI* ai = AIComponent.get();
    CharacterDamage* cd = ai ? ai->gameObject()->getComponent<CharacterDamage>() : nullptr;
    if (!cd) {
        eng::log::warning(
            "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script "
            "component, "
            "please set reference in inspector.");
        return;
    }
    kit::DamageInfo part = hit;
    part.hitBody = thisRigidBody.get();
    part.force = damageForce;
    part.headShot = false;
    part.amplified = false;
    if (!hit.isPlayer) {
        cd->ApplyDamage(part);
        return;
    }
    float m = damageMultiplier;
    if (climbHeadShotBuff()) {
        m = eng::Random::range(0.0f, 5.0f);
        toolMultiplier = m;
    }
    part.amount = hit.amount * m;
    part.amplified = m > 1;
    // Only the hit that takes the enemy down counts as a head-shot kill (the
    // battle books it from the death).
    part.headShot = head() && !headShotState && !hit.isExplosion;
    const bool wasDead = cd->isDead();
    const bool killed = cd->ApplyDamage(part);
    // The player sees the shot land (not on a body already down, not for a blast).
    if (HitMarker* marker = HitMarker::instance.get(); marker && !wasDead && !hit.isExplosion)
        marker->show(killed ? HitKind::Kill : head() ? HitKind::Head : HitKind::Hit);
    if (!killed || !part.headShot) return;
    if (battleUI* hud = battleUI::instance.get()) hud->HeadShoot();
    if (headShot) eng::AudioSource::playClipAtPoint(headShot, transform().position(), 1.0f);
    if (sloMoKillChance > 0 && eng::Random::value() <= sloMoKillChance)
        if (kit::FPSPlayer* p = findPlayerComponent()) p->startRoutine(p->ActivateBulletTime(sloMoTime));
    headShotState = true;
}

void LocationDamage::onCloned(const eng::CloneMap& map) {
    map.remap(AIComponent);
    map.remap(thisRigidBody);
}

void LocationDamage::inspect(eng::Inspector& in) {
    in("damageMultiplier", damageMultiplier);
    in("damageForce", damageForce);
    in("isHead", isHead);
    in.readOnly("headShotState", headShotState);
    in.readOnly("toolMultiplier", toolMultiplier);
}

}  // namespace game
