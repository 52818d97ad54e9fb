#pragma once
// A ragdoll over a humanoid's bone objects (found by name anywhere under the
// ragdoll's object). Building it gives every listed bone a Rigidbody and, when
// the bone has no collider of its own, a capsule, box or sphere sized from the
// distance to its child bones, and joins each body to its parent bone's body
// with a cone-twist or hinge joint. Bones that are missing are skipped (their
// children hang from the nearest listed ancestor that exists).
//
// Inactive (the default), the bodies are kinematic and follow the bones as
// the animation moves them; active, the bodies are simulated and the bones
// follow them. Bodies of one ragdoll do not collide with each other.
//
// An active ragdoll that has come to rest is put to sleep as one: the joints
// keep a fallen body's limbs twitching just above the speed at which single
// bodies fall asleep, so every body moving less than kRestDistance and
// turning less than 6 degrees between checks kRestWindow apart, twice in a
// row, counts as at rest. A push, a hit or anything moving into it wakes it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/rigidbody.h"

namespace eng {

namespace detail {
class WorldImpl;
}

struct RagdollBone {
    enum class Shape { Capsule, Box, Sphere };
    enum class Joint { ConeTwist, Hinge };
    std::string name;    // bone object name
    std::string parent;  // bone it hangs from ("" for the root bone)
    Shape shape = Shape::Capsule;
    Joint joint = Joint::ConeTwist;
    float mass = 0.1f;        // share of the total mass (shares are normalised)
    float thickness = 0.25f;  // radius (box: half depth) as a share of the bone's length
    std::string end;          // bone marking where this one ends ("": the first child bone)
    // Hinge: the way the bone swings when the joint bends, in the ragdoll
    // object's local space (knees bend backwards, elbows forwards).
    Vector3 bend{0, 0, 1};
    // Cone twist: swing cone and twist in degrees; hinge: bend range in degrees.
    float swing = 30.0f;
    float twist = 20.0f;
    float minAngle = 0.0f;
    float maxAngle = 130.0f;
};

class Ragdoll : public Component {
    VS_COMPONENT(Ragdoll)
  public:
    Ragdoll();
    Ragdoll(const Ragdoll& o);
    ~Ragdoll() override;

    // The default humanoid: Hips, Spine, Chest, Head, Left/Right UpperArm,
    // LowerArm, UpperLeg, LowerLeg (hands and feet, when present, mark where
    // the forearms and shins end).
    static std::vector<RagdollBone> humanoidBones();

    std::vector<RagdollBone> bones;
    float totalMass = 70.0f;

    // Builds the bodies and joints (done on the first frame if not called
    // before); false when not even one listed bone exists.
    bool build();
    bool built() const { return built_; }

    // true: physics moves the bones; false: the bones (animation) move the bodies.
    void setActive(bool active);
    bool isActive() const { return active_; }

    // Pushes the body of one bone; false (logged) when the ragdoll has no such bone.
    bool addForceAtBone(const std::string& boneName, const Vector3& force,
                        ForceMode mode = ForceMode::Impulse);
    Rigidbody* body(const std::string& boneName) const;
    std::vector<Rigidbody*> bodies() const;

    static constexpr float kRestWindow = 0.5f;     // game seconds between checks
    static constexpr float kRestDistance = 0.03f;        // m a body may move between checks
    static constexpr float kRestCosHalfTurn = 0.99863f;  // ... and turn: 6 degrees

    void onStart() override;
    void onFixedStep() override;
    void onDestroy() override;
    void inspect(Inspector& in) override;

  private:
    struct Part {
        std::string name;
        Ref<Rigidbody> body;
        int parent = -1;  // index into parts_
        int joint = -1;   // handle in the physics world
    };
    void releaseJoints();

    std::vector<Part> parts_;
    detail::WorldImpl* world_ = nullptr;
    bool built_ = false;
    bool active_ = false;
    int group_ = 0;

    // Where the bodies were at the last rest check (not copied).
    struct Rest {
        Rest() = default;
        Rest(const Rest&) {}
        Rest& operator=(const Rest&) { return *this; }
        float clock = 0;
        int quietChecks = 0;
        std::vector<Vector3> positions;
        std::vector<Quaternion> rotations;
    };
    Rest rest_;
};

}  // namespace eng
