#pragma once
// What the kit's weapons and blasts hand to whatever they hit. A component
// that can take damage also derives from DamageReceiver; the kit finds it on
// the hit collider's object or the nearest ancestor that has one.
//
//   class Barrel : public eng::Component, public kit::DamageReceiver {
//       VS_COMPONENT(Barrel)
//       void receiveDamage(const kit::DamageInfo& d) override { hitPoints -= d.amount; }
//   };
#include "engine/core/math.h"

namespace eng {
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace eng

namespace kit {

struct DamageInfo {
    float amount = 0;
    eng::Vector3 direction;              // unit direction of the shot (zero for a blast)
    eng::Vector3 attackerPos;            // the main camera for the player's shots, the centre for a blast
    eng::Vector3 point;                  // where it hit
    eng::Transform* attacker = nullptr;  // the weapon or the blast's object (may be null)
    eng::Rigidbody* hitBody = nullptr;   // the body of the collider hit, if any
    bool isPlayer = false;               // dealt by the player
    bool isExplosion = false;
    bool isMelee = false;
    float force = 0;        // push strength the weapon carries
    bool headShot = false;  // on a head box: a kill by this hit (not a blast) is a head shot
    bool amplified = false; // a hit-box multiplier above 1 raised it (the damage number shows it)
};

class DamageReceiver {
  public:
    virtual ~DamageReceiver() = default;
    virtual void receiveDamage(const DamageInfo& info) = 0;
    // Whether a hit on this receiver counts as a hit on an enemy (auto fire aims only at those).
    virtual bool isEnemyTarget() const { return true; }
};

// The receiver on `o` or its nearest ancestor that has one (null when none).
DamageReceiver* findDamageReceiver(eng::SceneObject* o);

}  // namespace kit
