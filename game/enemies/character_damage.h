#pragma once
// An enemy's hit points: turns every hit into damage (the +-10 % spread,
// Climb-mode accurate-fire and stolen life, backstabs), triggers a zombie's
// revive, does the death bookkeeping towards the battle and switches the body
// to a ragdoll (or a corpse). Blasts reach it as the enemy's damage receiver.
#include <functional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "kit/damage_receiver.h"

namespace eng {
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace eng
namespace kit {
class AI;
}

namespace game {

class EnemyBase;
class RemoveBody;

// What an enemy's death tells the books.
struct EnemyDeath {
    eng::SceneObject* body = nullptr;  // the enemy's object
    EnemyBase* enemy = nullptr;        // null on a body without the enemy component
    bool headShot = false;             // killed by a hit on the head (never by a blast)
    bool explosion = false;            // killed by a blast
};

class CharacterDamage : public eng::Component, public kit::DamageReceiver {
    VS_COMPONENT(CharacterDamage)
  public:
    eng::Event<const EnemyDeath&> onDie;  // raised once, on death, as the enemy enters DIE, before the body falls
    eng::Ref<kit::AI> AIComponent;
    eng::Ref<RemoveBody> RemoveBodyComponent;
    float hitPoints = 100;
    float initialHitPoints = 0;
    float reviveHitPoint = 0;
    float attackForce = 2.75f;
    std::vector<eng::Ref<eng::Rigidbody>> bodies;  // ragdoll parts
    bool ragdollActive = false;
    bool ragdollState = false;
    eng::Ref<eng::SceneObject> deadReplacement;  // corpse template used instead of a ragdoll
    eng::Ref<eng::SceneObject> dead;             // the corpse made
    eng::AudioClipPtr dieSound;
    bool notParent = false;
    bool removeBody = true;
    float bodyStayTime = 15;
    float sloMoDeathChance = 0;
    bool sloMoBackstab = true;
    float sloMoDeathTime = 0.9f;
    float sloMoBackstabTime = 0.9f;
    eng::Vector3 attackerPos2, attackDir2;
    bool explosionCheck = false;
    int raymask = 1 << 13;
    eng::Ref<EnemyBase> enemyBase;
    float repeatNum = 0;  // Climb accurate-fire streak on this enemy

    // One hit (amount, direction, attacker, player or not, blast, the body
    // part hit and its push, head). Returns true when this hit killed the
    // enemy (its hit points went from above 0 to 0 or below); later hits on
    // the body return false.
    bool ApplyDamage(const kit::DamageInfo& hit);
    // The +-10 % spread of a damage for a draw in [0.9, 1.1] x damage, rounded half to even.
    static float roundSpread(float drawn);
    bool isDead() const { return deathHandled_; }

    // Blasts and other kit damage sources.
    void receiveDamage(const kit::DamageInfo& info) override;

    void onEnable() override;
    void onFrame() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    void RagDollDie(eng::Rigidbody* hitBody, float bodyForce);
    void Die();
    void stopBody();
    eng::Routine PushRoutine(eng::Ref<eng::Rigidbody> hitBody);
    eng::Routine SpawnRoutine();
    bool deathHandled_ = false;
    bool aliveApplied_ = false;
};

}  // namespace game
