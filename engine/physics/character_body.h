#pragma once
// An upright capsule moved by collide-and-slide, for the player and NPCs.
//
// The capsule is kinematic: nothing pushes it, it moves only through move()
// (or by setting its transform, which teleports it). move() slides along
// walls, walks up slopes up to slopeLimit and over steps up to stepOffset,
// snaps down onto the ground when walking down slopes and steps, and never
// passes through geometry however large the displacement (it sweeps the
// capsule). Gravity is the caller's: add it to the displacement (or use
// simpleMove, which keeps its own fall speed). The capsule blocks other
// characters, raycasts and moving bodies, sets off triggers, and reports what
// it runs into as contact callbacks on both sides. Colliders on the
// character's own object and below it never block it. The object's scale is
// not applied; the capsule stands on the world's up axis at position + center.
#include "engine/physics/collider.h"

namespace eng {

namespace CollisionFlags {
inline constexpr int None = 0;
inline constexpr int Sides = 1;
inline constexpr int Above = 2;
inline constexpr int Below = 4;
}  // namespace CollisionFlags

class CharacterBody : public Collider {
    VS_COMPONENT(CharacterBody)
  public:
    CharacterBody();

    float radius() const { return radius_; }
    void setRadius(float r);
    // Full height including both caps.
    float height() const { return height_; }
    void setHeight(float h);
    float slopeLimit = 45.0f;  // degrees: steeper ground is a wall
    float stepOffset = 0.35f;  // metres: higher edges are walls
    float skinWidth = 0.02f;   // gap kept to surfaces

    // Moves by `displacement` (metres) and returns CollisionFlags bits for
    // what was touched: Sides, Above (ceiling), Below (ground).
    int move(const Vector3& displacement);
    // Moves at `speed` (metres per second, its vertical part ignored) for the
    // current frame time, falling under the world's gravity; true when grounded.
    bool simpleMove(const Vector3& speed);

    bool isGrounded() const { return grounded_; }
    int collisionFlags() const { return flags_; }
    // Ground normal under the capsule after the last move (up when airborne).
    const Vector3& groundNormal() const { return groundNormal_; }
    // Velocity of the last move (displacement actually made / frame time).
    const Vector3& velocity() const { return velocity_; }

    void inspect(Inspector& in) override;

  private:
    float radius_ = 0.4f;
    float height_ = 1.8f;
    bool grounded_ = false;
    int flags_ = 0;
    Vector3 groundNormal_{0, 1, 0};
    Vector3 velocity_;
    float fallSpeed_ = 0.0f;
};

}  // namespace eng
