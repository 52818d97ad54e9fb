#pragma once
// A rigid body: the simulation moves its scene object (and everything under
// it) every fixed step. The body's shape is made of the colliders on its
// object and its descendants down to the next Rigidbody; its centre of mass
// is the volume centre of those shapes. A kinematic body is moved by its
// transform (or movePosition) instead and pushes moving bodies aside.
//
// Units: metres, kilograms, seconds; angular velocity in radians per second.
// A body that is deactivated keeps its settings but loses its velocity.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

namespace detail {
struct BodyRec;
class WorldImpl;
}  // namespace detail

enum class ForceMode {
    Force,           // newtons, applied over the next fixed step
    Acceleration,    // metres per second squared over the next step, whatever the mass
    Impulse,         // newton-seconds, changes the velocity at once
    VelocityChange,  // metres per second, changes the velocity at once, whatever the mass
};

class Rigidbody : public Component {
    VS_COMPONENT(Rigidbody)
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float kg);
    // Linear and angular damping in the usual game-engine sense (0: none).
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool k);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool f);

    Vector3 velocity() const;
    void setVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void setAngularVelocity(const Vector3& w);
    // Pose of the body's object as the simulation has it.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const;

    void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void addImpulse(const Vector3& impulse) { addForce(impulse, ForceMode::Impulse); }
    void addForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void addTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `position` that falls off linearly to nothing at `radius`
    // (radius 0: full strength everywhere). The direction is taken from a point
    // `upwardsModifier` below the explosion, which lifts bodies near the ground.
    void addExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies: move there during the next fixed step, pushing what is
    // in the way. Moving bodies are placed there at once.
    void movePosition(const Vector3& position);
    void moveRotation(const Quaternion& rotation);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onEnable() override;
    void onDisable() override;
    void inspect(Inspector& in) override;

  private:
    friend class detail::WorldImpl;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    Vector3 velocity_;  // kept while not in the world
    Vector3 angularVelocity_;
    int collisionGroup_ = 0;  // members of one group (a ragdoll) never collide with each other
    detail::BodyRec* rec_ = nullptr;
};

}  // namespace eng
