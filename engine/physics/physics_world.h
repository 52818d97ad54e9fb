#pragma once
// The physics world of one engine: steps the simulation at the fixed step,
// raises contact and trigger callbacks, answers queries. Reached through
// Engine::get().system<PhysicsWorld>() or the static Physics facade.
//
// After each fixed step the callbacks go, over a snapshot, to the enabled
// components of each collider's object (and of its rigid body's object when
// that is another one): onContactEnter/Stay/Exit between two colliders when
// at least one belongs to a moving body (or a character body moved into the
// other), onTriggerEnter/Stay/Exit when either is a trigger and at least one
// has a rigid body or is a character body. Enter and exit come once per pair.
// A collider that is disabled or deactivated ends its pairs with exit
// callbacks; one that is destroyed ends them silently.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/system.h"
#include "engine/physics/physics.h"

namespace eng {

namespace detail {
class WorldImpl;
}

class PhysicsWorld : public EngineSystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    int order() const override { return -100; }
    void onFixedStep(float dt) override;

    std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                      int layerMask, QueryTriggers triggers);
    std::vector<RaycastHit> raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggers triggers);
    void skipRaycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                     const char* what = "raycast");
    bool rayChangesWorld(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask);
    std::optional<RaycastHit> sphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                         float maxDistance, int layerMask, QueryTriggers triggers);
    void skipSphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                        int layerMask);
    std::vector<Collider*> overlapSphere(const Vector3& center, float radius, int layerMask,
                                         QueryTriggers triggers);

    void ignoreLayerCollision(int layerA, int layerB, bool ignore);
    bool getIgnoreLayerCollision(int layerA, int layerB) const;
    void ignoreCollision(Collider& a, Collider& b, bool ignore);
    Vector3 gravity() const;
    void setGravity(const Vector3& g);
    void syncTransforms();

    // Counts for tests and debug views.
    size_t colliderCount() const;
    size_t bodyCount() const;
    // Transforms changed since the last sync (what the next one will visit).
    size_t queuedTransforms() const;
    // Kinematic bodies held at an old pose until something could meet them.
    size_t heldBodies() const;

    detail::WorldImpl& impl() { return *impl_; }

  private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace eng
