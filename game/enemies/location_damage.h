#pragma once
// One hit box of an enemy (head, chest, limbs): applies the part's damage
// multiplier (or the head-shot buff's random one), passes the hit to the
// enemy's CharacterDamage (marked as a head hit on the head box, so the death
// it causes is booked as a head shot) and announces a head-shot kill.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Rigidbody;
}  // namespace eng
namespace kit {
class AI;
struct DamageInfo;
}  // namespace kit

namespace game {

class LocationDamage;

namespace detail {
// Keeps the list of every hit box that exists (made, copied or destroyed).
class ListedHitBox {
  protected:
    ListedHitBox();
    ListedHitBox(const ListedHitBox&);
    ListedHitBox& operator=(const ListedHitBox&) = delete;
    ~ListedHitBox();
};
}  // namespace detail

class LocationDamage : public eng::Component, public detail::ListedHitBox {
    VS_COMPONENT(LocationDamage)
  public:
    // Whether a collider of some hit box in the world could come within
    // `reach` of the segment from `from` along the unit `dir` for `length`.
    // Answered from the transforms alone (a bounding ball about each box's
    // object), so asking leaves the physics world as it was; a box whose
    // shape cannot be bounded that way counts as near.
    static bool anyNear(const eng::Vector3& from, const eng::Vector3& dir, float length, float reach);

    eng::Ref<kit::AI> AIComponent;  // through which the enemy's CharacterDamage is reached
    float damageMultiplier = 1;
    float damageForce = 2.75f;
    eng::AudioClipPtr headShot;  // the head-shot kill's sound (a part with one counts as the head)
    bool isHead = false;         // the part counts as the head (with or without the sound)
    bool head() const { return isHead || static_cast<bool>(headShot); }
    bool headShotState = false;
    float sloMoKillChance = 0;
    float sloMoTime = 0.9f;
    eng::Ref<eng::Rigidbody> thisRigidBody;
    float toolMultiplier = 0;

    // A hit on this part (its body and push are this part's).
    void ApplyDamage(const kit::DamageInfo& hit);

    void onCreate() override;
    void onEnable() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;
};

}  // namespace game
