#pragma once
// One hit box of an enemy (head, chest, limbs): applies the part's damage
// multiplier (or the head-shot buff's random one), passes the hit to the
// enemy's CharacterDamage and counts and announces a head-shot kill.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Rigidbody;
class Transform;
}  // namespace eng
namespace kit {
class AI;
}

namespace game {

class LocationDamage : public eng::Component {
    VS_COMPONENT(LocationDamage)
  public:
    eng::Ref<kit::AI> AIComponent;  // through which the enemy's CharacterDamage is reached
    float damageMultiplier = 1;
    float damageForce = 2.75f;
    eng::AudioClipPtr headShot;  // set on the parts that count as the head
    bool headShotState = false;
    float sloMoKillChance = 0;
    float sloMoTime = 0.9f;
    eng::Ref<eng::Rigidbody> thisRigidBody;
    float toolMultiplier = 0;

    void ApplyDamage(float damage, const eng::Vector3& attackDir, const eng::Vector3& attackerPos,
                     eng::Transform* attacker, bool isPlayer, bool isExplosion);

    void onCreate() override;
    void onEnable() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;
};

}  // namespace game
