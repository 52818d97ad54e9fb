#pragma once
// Base of every collider component. A collider takes part in the physics
// world while it is enabled and its object is active; it follows its scene
// object's transform (scale included). A collider with no Rigidbody on its
// object or an ancestor is static; one on a Rigidbody's object or below it is
// part of that body. Trigger colliders report overlaps (onTriggerEnter/Stay/
// Exit) instead of blocking, and queries skip them unless asked.
//
// Static colliders may be moved (doors, pooled props): they follow, but two
// static colliders never report each other, so a trigger that travels (a
// missile, a pickup probe) needs a Rigidbody, kinematic if it is moved by
// hand. Moving a collider's object under another parent is noticed; moving
// one of its ancestors under a Rigidbody is not until the collider is
// re-enabled.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Rigidbody;
namespace detail {
struct ColliderRec;
class WorldImpl;
}  // namespace detail

// What a contact callback receives, seen from the object being called.
struct Collision {
    Collider* other = nullptr;  // the collider touched
    SceneObject* otherObject = nullptr;
    Rigidbody* otherBody = nullptr;  // its rigid body, if any
    Vector3 point;                   // mean contact point
    Vector3 normal;                  // unit, pointing out of the other collider towards this one
    Vector3 relativeVelocity;        // velocity of the other relative to this one at the contact
};

class Collider : public Component {
  public:
    enum class Shape { Box, Sphere, Capsule, Mesh, Character };

    ~Collider() override;

    Shape shape() const { return shape_; }
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // Offset of the shape in the object's local space (scaled with it).
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c);
    // Surface response: friction 0.. (0.6 by default), bounciness 0..1.
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);

    // The rigid body this collider belongs to (null for a static collider or while not in the world).
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box (empty at the object's position while not in the world).
    Bounds bounds() const;
    // Grows with every change of a collider's shape (size, radius, height,
    // axis, centre, mesh), so a bound worked out from shapes holds while it
    // stands. Character bodies, whose height a walker sets every frame, are
    // left out.
    static std::uint64_t shapeStamp();

    void onEnable() override;
    void onDisable() override;
    void inspect(Inspector& in) override;

  protected:
    explicit Collider(Shape s) : shape_(s) {}
    Collider(const Collider& o);
    // Subclasses call this when a size field changed.
    void shapeChanged();
    // The world's record while in the world, else null.
    detail::ColliderRec* record() const { return rec_; }

  private:
    friend class detail::WorldImpl;
    Shape shape_;
    bool isTrigger_ = false;
    Vector3 center_;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    int collisionGroup_ = 0;  // members of one group (a ragdoll) never collide with each other
    detail::ColliderRec* rec_ = nullptr;
};

}  // namespace eng
