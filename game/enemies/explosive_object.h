#pragma once
// An explosive can, crate or thrown grenade. Shots, blasts and fuses take its
// hit points; at none left it blasts damageDelay seconds later: fire and
// smoke, its pickup, then every collider on blastMask within radius in plain
// sight of the centre takes explosionDamage scaled down with the distance
// (other explosives in a chain, the player, enemy hit boxes) and bodies are
// pushed away. When its sound is over it goes back to the kit's object pool
// (objectPoolIndex != 0) or is destroyed.
//
// The centre of the blast is the middle of the explosive's collider (our
// props stand with their origin on the ground), and targets are aimed at and
// measured to the middle of their collider.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "kit/damage_receiver.h"
#include "kit/kit_layers.h"

namespace eng {
class Collider;
class Rigidbody;
class Transform;
}  // namespace eng
namespace kit {
class WeaponEffects;
}

namespace game {

class ExplosiveObject : public eng::Component, public kit::DamageReceiver {
    VS_COMPONENT(ExplosiveObject)
  public:
    // What stands between a blast and its target: solid things, not the NPC
    // body capsules (the hit boxes are inside them), the weapons, grenades,
    // triggers or pickups.
    static constexpr int kSightMask = kit::layers::kBlastSightMask & ~(1 << kit::layers::NPCs);

    eng::Ref<kit::WeaponEffects> WeaponEffectsComponent;
    float hitPoints = 100;
    float initialHitPoints = 100;
    float explosionDamage = 200;
    float damageDelay = 0.2f;
    float explosionDamageAmt = 0;  // damage computed for the current target
    float blastForce = 15;
    float radius = 7;
    int blastMask = kit::layers::kBlastMask;
    int obstructionMask = 0;  // not used
    bool detonated = false;
    bool audioPlayed = false;
    bool canShowShell = true;
    int objectPoolIndex = 0;
    int explosiveParticle = 0;  // set: only the smoke is played
    int dropByIndex = -1;       // pickup kind left behind; negative: none
    eng::Ref<eng::AudioSource> aSource;
    eng::Ref<eng::Collider> hitCollider;
    eng::Ref<eng::Rigidbody> hitRigidbody;

    void ApplyDamage(float damage);
    // Intact again: hit points, mesh, colliders and body back as they were.
    void ResetExplosiveObject();
    // Leaves the pickup (by mode; see the drop table).
    void DropByIndex();
    // The kind a Climb explosive leaves for a draw in [0, 1].
    static int climbDropKind(float draw);
    // Damage at `distance` from the centre (before the rules of the target's layer).
    float damageAt(float distance) const;
    // Where the blast starts: the middle of the collider, else the position.
    eng::Vector3 centre() const;
    // The blast is over and the object waits for its sound (hidden, colliders off).
    bool exploded() const { return exploded_; }

    // The explosives of the loaded scenes that are active (not parked in a pool).
    static std::vector<ExplosiveObject*> active();

    void receiveDamage(const kit::DamageInfo& info) override { ApplyDamage(info.amount); }
    bool isEnemyTarget() const override { return false; }

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    eng::Routine Blast();
    eng::Routine CleanUp();
    void hitTarget(eng::Collider& c, const eng::Vector3& centre);
    void setSolid(bool on);
    bool soundFinished() const;
    bool exploded_ = false;
};

}  // namespace game
