/*
 * Ties a collider component to its record in the physics world. Enabling registers it; disabling
 * or destroying it takes it out. The setters store a checked value first and then notify the world
 * with just the component's pointer, so that order matters. Without a record they only store.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng {

// The copy starts with no record and in collision group 0; it enters the world through its own
// onEnable.
Collider::Collider(const Collider& o)
    : Component(o),
      shape_(o.shape_),
      isTrigger_(o.isTrigger_),
      center_(o.center_),
      friction_(o.friction_),
      bounciness_(o.bounciness_) {}

Collider::~Collider() {
    // Covers destruction without onDisable, and relies on unregisterCollider clearing rec_ when it
    // has already run.
    if (rec_) rec_->world->unregisterCollider(this);
}

void Collider::onEnable() {
    Engine::get().system<PhysicsWorld>().impl().registerCollider(this);
}

void Collider::onDisable() {
    if (rec_) rec_->world->unregisterCollider(this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (rec_) rec_->world->reregisterCollider(this);
}

void Collider::setCenter(const Vector3& c) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
        log::warning("collider on ", gameObject() ? gameObject()->name() : "",
                     ": ignoring a non-finite center");
        return;
    }
    if (c == center_) return;
    center_ = c;
    shapeChanged();
}

void Collider::setFriction(float f) {
    // A non-finite value resets to the default instead of keeping the old one; -1 becomes 0.
    friction_ = std::isfinite(f) ? std::max(f, 0.0f) : 0.6f;
    if (rec_) rec_->world->colliderMaterialChanged(this);
}

void Collider::setBounciness(float b) {
    bounciness_ = std::isfinite(b) ? mathf::clamp01(b) : 0.0f;
    if (rec_) rec_->world->colliderMaterialChanged(this);
}

namespace {
std::uint64_t g_shapeStamp = 0;
}  // namespace

std::uint64_t Collider::shapeStamp() { return g_shapeStamp; }

void Collider::shapeChanged() {
    // Counted even with no record, since bounds worked out from shapes may include colliders
    // outside the world.
    if (shape_ != Shape::Character) ++g_shapeStamp;
    if (rec_) rec_->world->colliderShapeChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return rec_ && rec_->body ? rec_->body->rb : nullptr;
}

Bounds Collider::bounds() const {
    if (rec_) return rec_->world->bounds(*rec_);
    return Bounds{gameObject() ? gameObject()->transform().position() : Vector3{}, {}};
}

void Collider::inspect(Inspector& in) {
    in.property(
        "isTrigger", [&] { return isTrigger_; }, [&](bool v) { setTrigger(v); });
    in.property(
        "center", [&] { return center_; }, [&](Vector3 v) { setCenter(v); });
    in.property(
        "friction", [&] { return friction_; }, [&](float v) { setFriction(v); });
    in.property(
        "bounciness", [&] { return bounciness_; }, [&](float v) { setBounciness(v); });
}

}  // namespace eng
