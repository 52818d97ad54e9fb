/*
 * Routes every physics call to detail::WorldImpl, where stepping, queries and collision settings
 * are carried out. A call takes one of two ways in: straight on a PhysicsWorld, which owns the
 * implementation, or through the static Physics functions, which look up the running engine's
 * PhysicsWorld and pass the arguments on. The functions here keep no state of their own, so both
 * routes see the same world. Two of them do more than forward: linecast turns two points into a
 * ray, and PhysicsWorld::setGravity filters its input.
 */
#include "engine/physics/physics.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng {

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete WorldImpl to
// delete it, and the header only forward-declares that class.
PhysicsWorld::~PhysicsWorld() = default;

// Advances the simulation by exactly the dt handed in; nothing is accumulated or subdivided at
// this level.
void PhysicsWorld::onFixedStep(float dt) {
    impl_->step(dt);
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction,
                                                float maxDistance, int layerMask, QueryTriggers triggers) {
    return impl_->raycast(origin, direction, maxDistance, layerMask, triggers);
}

// The implementation calls these bodies deferred: kinematic ones whose new pose has not been
// placed in the world yet.
size_t PhysicsWorld::heldBodies() const {
    return impl_->deferredBodies();
}

// Must be given the same origin, direction, distance and mask as the raycast it replaces, since
// those decide which held bodies get placed. There is no triggers argument because no hit is
// looked for.
void PhysicsWorld::skipRaycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                               int layerMask, const char* what) {
    impl_->skipRaycast(origin, direction, maxDistance, layerMask, what);
}

void PhysicsWorld::skipSphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                  float maxDistance, int layerMask) {
    impl_->skipSphereCast(origin, radius, direction, maxDistance, layerMask);
}

// Lets a caller drop a ray completely: on false, neither raycast nor skipRaycast would alter the
// world, so leaving both out gives later queries and steps the same result.
bool PhysicsWorld::rayChangesWorld(const Vector3& origin, const Vector3& direction, float maxDistance,
                                   int layerMask) {
    return impl_->rayChangesWorld(origin, direction, maxDistance, layerMask);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask, QueryTriggers triggers) {
    return impl_->raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vector3& origin, float radius,
                                                   const Vector3& direction, float maxDistance, int layerMask,
                                                   QueryTriggers triggers) {
    return impl_->sphereCast(origin, radius, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggers triggers) {
    return impl_->overlapSphere(center, radius, layerMask, triggers);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    impl_->ignoreLayerCollision(a, b, ignore);
}
bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    return impl_->layersIgnored(a, b);
}
// Acts on this one pair of colliders, whatever their layers, while ignoreLayerCollision acts on
// two whole layers.
void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    impl_->ignoreCollision(a, b, ignore);
}
Vector3 PhysicsWorld::gravity() const {
    return impl_->gravity();
}
void PhysicsWorld::setGravity(const Vector3& g) {
    // A NaN or infinite component would spread into the velocity and then the position of every
    // body that gravity pulls. One bad component rejects the whole vector, and the previous
    // gravity stays in force.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        log::warning("Physics::setGravity: ignoring a non-finite gravity");
        return;
    }
    impl_->setGravity(g);
}
// Useful when code reads or depends on the world's state without a query, as queries bring in
// moved transforms themselves.
void PhysicsWorld::syncTransforms() {
    impl_->syncTransforms();
}
size_t PhysicsWorld::colliderCount() const {
    return impl_->colliderCount();
}
size_t PhysicsWorld::bodyCount() const {
    return impl_->bodyCount();
}
size_t PhysicsWorld::queuedTransforms() const {
    return impl_->queuedTransforms();
}

// ---- Physics ----

namespace {
// Looked up on each call instead of cached, so the static functions follow whichever engine is
// current. They need an engine to exist when called.
PhysicsWorld& world() {
    return Engine::get().system<PhysicsWorld>();
}
}  // namespace

std::optional<RaycastHit> Physics::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           int layerMask, QueryTriggers triggers) {
    return world().raycast(origin, direction, maxDistance, layerMask, triggers);
}

void Physics::skipRaycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                          const char* what) {
    world().skipRaycast(origin, direction, maxDistance, layerMask, what);
}

bool Physics::rayChangesWorld(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
    return world().rayChangesWorld(origin, direction, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::raycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask, QueryTriggers triggers) {
    return world().raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::optional<RaycastHit> Physics::linecast(const Vector3& start, const Vector3& end, int layerMask,
                                            QueryTriggers triggers) {
    // The offset supplies both the unit direction and the range. From (0,0,0) to (0,3,4) the
    // length is 5 and the direction (0, 0.6, 0.8), so the ray stops at the end point and the hit's
    // distance is measured from start.
    Vector3 d = end - start;
    float len = d.magnitude();
    // Written as a negated test so that a NaN length is turned away along with zero. Coinciding
    // points therefore give no hit, and the division below never divides by zero.
    if (!(len > 0)) return std::nullopt;
    return world().raycast(start, d / len, len, layerMask, triggers);
}

std::optional<RaycastHit> Physics::sphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                              float maxDistance, int layerMask, QueryTriggers triggers) {
    return world().sphereCast(origin, radius, direction, maxDistance, layerMask, triggers);
}

void Physics::skipSphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                             int layerMask) {
    world().skipSphereCast(origin, radius, direction, maxDistance, layerMask);
}

std::vector<Collider*> Physics::overlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggers triggers) {
    return world().overlapSphere(center, radius, layerMask, triggers);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    world().ignoreLayerCollision(a, b, ignore);
}
bool Physics::getIgnoreLayerCollision(int a, int b) {
    return world().getIgnoreLayerCollision(a, b);
}
void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    world().ignoreCollision(a, b, ignore);
}
Vector3 Physics::gravity() {
    return world().gravity();
}
// Shares the finite check in PhysicsWorld::setGravity, so a bad value is refused by either route.
void Physics::setGravity(const Vector3& g) {
    world().setGravity(g);
}
void Physics::syncTransforms() {
    world().syncTransforms();
}

}  // namespace eng
