#pragma once
// An enemy's weapon: one aimed shot per call with a hit chance that grows
// with every miss (and falls back after a hit), short bursts while the AI
// targets the player, and the always-hitting melee strike of zombies.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class AudioSource;
class SceneObject;
}  // namespace eng
namespace kit {
class AI;
class FPSRigidBodyWalker;
class WeaponEffects;
}  // namespace kit

namespace game {

class EnemyBase;

class NPCAttack : public eng::Component {
    VS_COMPONENT(NPCAttack)
  public:
    eng::Ref<kit::AI> AIComponent;
    eng::Ref<kit::WeaponEffects> WeaponEffectsComponent;  // the player's effects (tracers, impacts)
    eng::Ref<kit::FPSRigidBodyWalker> FPSWalker;
    eng::Ref<EnemyBase> enemy;
    eng::Ref<eng::SceneObject> playerObj;
    eng::Vector3 targetPos;
    float range = 100;
    float inaccuracy = 0.5f;
    float fireRate = 0.097f;
    int burstShots = 0;
    int randomShots = 0;
    float force = 20;
    float damage = 10;  // not read
    bool isMeleeAttack = false;
    float damageAmt = 0;
    bool doneShooting = true;
    int shotsFired = 0;
    bool randBurstState = false;
    int randShotsAmt = 0;
    bool shooting = false;
    bool reloading = false;
    bool mFlashState = false;
    eng::Vector3 rayOrigin, targetDir;
    bool hitObject = false;
    eng::Ref<eng::SceneObject> muzzleFlash;
    eng::Ref<eng::SceneObject> muzzleFlashTransform;
    eng::AudioClipPtr firesnd;
    float fireFxRandPitch = 0.86f;
    eng::Ref<eng::AudioSource> aSource;
    eng::Ref<eng::SceneObject> rayPoint;  // where shots start
    float shootStartTime = 0;
    float baseCount = 1;
    float accuracy = 0;
    float baseCountAmi = 2;
    float accuracyAmi = 1;

    // Counters for the battle summary.
    int shotsTotal = 0;
    int hitsOnPlayer = 0;

    // One shot (animation events and the burst).
    void Fire();
    // A zombie's strike: always hits, for a draw in [minAp, maxAp] x multiple.
    void MeleeAttack(float multiple);
    void hideMuzzleFlash();
    // Whether a roll of t (0..99) hits with the given accuracy, on the player's
    // layer (accuracyAmi >= t) or elsewhere (t <= accuracy).
    static bool rollHitsPlayerLayer(int t, float accuracyAmi) { return accuracyAmi >= static_cast<float>(t); }
    static bool rollHitsOther(int t, float accuracy) { return static_cast<float>(t) <= accuracy; }

    void onEnable() override;
    void onFrame() override;
    void onLateFrame() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    void findParts();
    void FireOneShot();
    bool aiTargetsPlayer() const;
};

}  // namespace game
