/*
 * Turns calls on a body into operations on a Bullet rigid body, and acts as a plain settings
 * holder while the body is outside the simulation. rec_ decides between the two: onEnable asks the
 * world to register the body, and while rec_ is null the velocity setters store into fields and
 * forces are dropped. The mass and drag setters check their input, store it and then notify the
 * world, in that order, so that the world can read the new value from this object. A kinematic
 * body in the world ignores velocity calls and explosions.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng {
namespace {

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// NaN, infinity and negatives are refused; zero passes. A bad value is replaced by the fallback
// rather than leaving the setting as it was: setAngularDrag(-1) stores 0.05 whatever the drag was
// before.
float nonNegative(float v, float fallback, const char* what, const Rigidbody& rb) {
    if (std::isfinite(v) && v >= 0) return v;
    log::warning("rigid body on ", rb.gameObject() ? rb.gameObject()->name() : "", ": ", what, " ", v,
                 " is not valid; using ", fallback);
    return fallback;
}

}  // namespace

// rec_ and collisionGroup_ are left at their defaults. A record belongs to one registered body, so
// the copy has to get its own through onEnable.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_),
      freezeRotation_(o.freezeRotation_),
      velocity_(o.velocity_),
      angularVelocity_(o.angularVelocity_) {}

// A registered body has to leave the world before its memory goes, since the world was handed this
// pointer.
Rigidbody::~Rigidbody() {
    if (rec_) rec_->world->unregisterBody(this);
}

void Rigidbody::onEnable() {
    Engine::get().system<PhysicsWorld>().impl().registerBody(this);
}

void Rigidbody::onDisable() {
    if (rec_) rec_->world->unregisterBody(this);
}

// Unlike the drags, a bad mass keeps the old value. Tiny masses are raised to 0.0001 kg, so
// 0.00001 is accepted and stored as 0.0001, while 0 is refused.
void Rigidbody::setMass(float kg) {
    if (!(std::isfinite(kg) && kg > 0)) {
        log::warning("rigid body on ", gameObject() ? gameObject()->name() : "", ": mass ", kg,
                     " is not valid; keeping ", mass_);
        return;
    }
    mass_ = std::max(kg, 1e-4f);
    if (rec_) rec_->world->bodySettingsChanged(this);
}

void Rigidbody::setDrag(float d) {
    drag_ = nonNegative(d, 0.0f, "drag", *this);
    if (rec_) rec_->world->bodySettingsChanged(this);
}

void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = nonNegative(d, 0.05f, "angular drag", *this);
    if (rec_) rec_->world->bodySettingsChanged(this);
}

void Rigidbody::setUseGravity(bool g) {
    if (g == useGravity_) return;
    useGravity_ = g;
    if (rec_) rec_->world->bodySettingsChanged(this);
}

void Rigidbody::setKinematic(bool k) {
    if (k == isKinematic_) return;
    isKinematic_ = k;
    if (rec_) rec_->world->bodyKinematicChanged(this);
}

void Rigidbody::setFreezeRotation(bool f) {
    if (f == freezeRotation_) return;
    freezeRotation_ = f;
    if (rec_) {
        // Removes the spin the body already has; setAngularVelocity turns later requests into zero
        // while the flag is set.
        if (f) rec_->body->setAngularVelocity(btVector3(0, 0, 0));
        rec_->world->bodySettingsChanged(this);
    }
}

Vector3 Rigidbody::velocity() const {
    return rec_ ? detail::fromBt(rec_->body->getLinearVelocity()) : velocity_;
}

// Outside the world the value is just stored, even for a kinematic body; inside it a kinematic
// body ignores the call.
void Rigidbody::setVelocity(const Vector3& v) {
    if (!finite(v)) {
        log::warning("rigid body on ", gameObject() ? gameObject()->name() : "",
                     ": ignoring a non-finite velocity");
        return;
    }
    if (!rec_) {
        velocity_ = v;
        return;
    }
    if (isKinematic_) return;
    rec_->body->setLinearVelocity(detail::toBt(v));
    // A sleeping body is not simulated, so the new velocity would have no effect until something
    // else woke it.
    rec_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return rec_ ? detail::fromBt(rec_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
    if (!finite(w)) {
        log::warning("rigid body on ", gameObject() ? gameObject()->name() : "",
                     ": ignoring a non-finite angular velocity");
        return;
    }
    Vector3 v = freezeRotation_ ? Vector3{} : w;
    if (!rec_) {
        angularVelocity_ = v;
        return;
    }
    if (isKinematic_) return;
    rec_->body->setAngularVelocity(detail::toBt(v));
    rec_->body->activate(true);
}

Vector3 Rigidbody::position() const {
    if (!rec_) return transform().position();
    rec_->world->syncTransforms();
    rec_->world->settle(*rec_);
    const btTransform& t = rec_->body->getWorldTransform();
    // Bullet's origin sits at the centre of mass, so the rotated offset is taken off again. With
    // com (0, 1, 0), a quarter turn about z and the origin at (0, 5, 0), the rotated offset is
    // (-1, 0, 0) and the object is at (1, 5, 0).
    return detail::fromBt(t.getOrigin()) - detail::fromBt(t.getRotation()) * rec_->com;
}

Quaternion Rigidbody::rotation() const {
    if (!rec_) return transform().rotation();
    rec_->world->syncTransforms();
    rec_->world->settle(*rec_);
    return detail::fromBt(rec_->body->getWorldTransform().getRotation()).normalized();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (!rec_) return transform().position();
    rec_->world->syncTransforms();
    rec_->world->settle(*rec_);
    return detail::fromBt(rec_->body->getCenterOfMassPosition());
}

void Rigidbody::addForce(const Vector3& force, ForceMode mode) {
    if (rec_) rec_->world->applyForce(*rec_, force, nullptr, mode);
}

void Rigidbody::addForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (rec_) rec_->world->applyForce(*rec_, force, &position, mode);
}

void Rigidbody::addTorque(const Vector3& torque, ForceMode mode) {
    if (!finite(torque)) return;
    if (rec_) rec_->world->applyTorque(*rec_, torque, mode);
}

void Rigidbody::addExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!rec_ || isKinematic_) return;
    if (!std::isfinite(force) || !finite(position) || !std::isfinite(radius) ||
        !std::isfinite(upwardsModifier)) {
        log::warning("rigid body on ", gameObject()->name(),
                     ": ignoring an explosion with non-finite values");
        return;
    }
    Vector3 com = worldCenterOfMass();
    float distance = Vector3::distance(com, position);
    if (radius > 0 && distance >= radius) return;
    // Distance is measured from the explosion itself, not from the lowered point. With radius 10,
    // distance 4 and force 100 the push is 100 * 0.6 = 60; a radius of 0 or less gives the full
    // 100 at any distance.
    float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    Vector3 dir = (com - (position - Vector3::up() * upwardsModifier)).normalized();
    // The centre of mass can coincide with the lowered point, which leaves no direction.
    if (dir.sqrMagnitude() == 0) dir = Vector3::up();
    addForce(dir * (force * falloff), mode);
}

void Rigidbody::movePosition(const Vector3& position) {
    if (!finite(position)) {
        log::warning("rigid body on ", gameObject() ? gameObject()->name() : "",
                     ": ignoring a non-finite position");
        return;
    }
    if (!rec_ || !isKinematic_) {
        transform().setPosition(position);
        return;
    }
    // The target is just recorded and the transform left alone; a second call before it is used
    // replaces the first.
    rec_->hasMovePosition = true;
    rec_->movePosition = position;
}

void Rigidbody::moveRotation(const Quaternion& rotation) {
    Quaternion q = rotation.normalized();
    if (!rec_ || !isKinematic_) {
        transform().setRotation(q);
        return;
    }
    rec_->hasMoveRotation = true;
    rec_->moveRotation = q;
}

bool Rigidbody::isSleeping() const {
    return rec_ && !isKinematic_ && !rec_->body->isActive();
}

void Rigidbody::sleep() {
    if (!rec_ || isKinematic_) return;
    // Cleared so that velocity() reads zero at once and an early wakeUp() does not bring the old
    // motion back.
    rec_->body->setLinearVelocity(btVector3(0, 0, 0));
    rec_->body->setAngularVelocity(btVector3(0, 0, 0));
    rec_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    if (rec_ && !isKinematic_) rec_->body->activate(true);
}

// Edits go through the setters, so they get the same checks and world notifications as calls from
// code.
void Rigidbody::inspect(Inspector& in) {
    in.property(
        "mass", [&] { return mass_; }, [&](float v) { setMass(v); });
    in.property(
        "drag", [&] { return drag_; }, [&](float v) { setDrag(v); });
    in.property(
        "angularDrag", [&] { return angularDrag_; }, [&](float v) { setAngularDrag(v); });
    in.property(
        "useGravity", [&] { return useGravity_; }, [&](bool v) { setUseGravity(v); });
    in.property(
        "isKinematic", [&] { return isKinematic_; }, [&](bool v) { setKinematic(v); });
    in.property(
        "freezeRotation", [&] { return freezeRotation_; }, [&](bool v) { setFreezeRotation(v); });
    in.property(
        "velocity", [&] { return velocity(); }, [&](Vector3 v) { setVelocity(v); });
    in.property(
        "angularVelocity", [&] { return angularVelocity(); }, [&](Vector3 v) { setAngularVelocity(v); });
    in.readOnly("isSleeping", isSleeping());
}

}  // namespace eng
