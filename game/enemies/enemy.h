#pragma once
// The rifle soldier: idles, patrols between the waypoints of its spawn point,
// notices the player by sight or by being shot, chases, shoots standing,
// crouching or while walking, reloads a 30-round magazine and alerts nearby
// comrades when hit. Also the base of the rocket soldier and the zombies.
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/math.h"
#include "engine/gfx/material.h"
#include "engine/physics/physics.h"
#include "game/data/enemy_born_info.h"
#include "game/enemies/enemy_base.h"

namespace kit {
class AI;
}

namespace game {

class GunBase;

class Enemy : public EnemyBase {
    VS_COMPONENT(Enemy)
  public:
    std::vector<eng::AnimationClipPtr> clips;
    eng::Ref<GunBase> gun;
    std::shared_ptr<EnemyBornInfo> info;  // the spawn record it came from (shared with the spawn points)
    std::vector<eng::Ref<eng::SceneObject>> patrols;
    float runSpeed = 3.5f;
    float walkSpeed = 1.5f;
    struct SightRay {
        eng::Vector3 origin;
        eng::Vector3 direction;
    } ray;
    eng::Vector3 lookDir;
    float toAttackRangedDis = 27;
    float deltaTime = 0;
    float idleTime = 0;
    eng::Ref<eng::SceneObject> rayPoint;
    eng::Ref<eng::SceneObject> glasses, scarf, body;
    std::vector<eng::MaterialPtr> mat;
    int prePatrolsIndex = 0;

    virtual void InitDress();
    virtual void InitAniEvent();

    // The sight test; updates lookDir and toPlayerDis, may alert the soldier.
    // A caller that reads the answer only while toPlayerDis < usedBelow says
    // so: beyond it the answer is no and the ray is not walked.
    bool CanSeePlayer(float usedBelow = std::numeric_limits<float>::infinity());
    void ShootPosture(float disY);
    void SetShootDir(float disY);
    // "ShootDir" for a height difference (enemy minus player) and an angle in degrees.
    static float shootDirFor(float disY, float angleDeg);
    // Called by the reload clip's "ReloadEnd".
    void ReloadOver();
    void AddPatrol(const std::vector<eng::SceneObject*>& list);
    void SetBornInfo(std::shared_ptr<EnemyBornInfo> bornInfo);
    // Alerts unalerted comrades within 10 units into a chase.
    void WakeEnemy();
    // Seconds a chase lasts before the soldier gives up.
    virtual float chaseLimit() const;

    void Init() override;
    void IdleState() override;
    void WalkState() override;
    void TraceState() override;
    void FireState() override;
    void FireMoveState() override;
    void ReloadState() override;
    void DieState() override;
    void BeAttack() override;
    void WhenPlayerDie() override;

    void onCreate() override;
    void onFrame() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  protected:
    bool magazineEmpty() const;
    // The decision shared by the end of a reload and a hit: fire, walk-fire or chase.
    void engageDecision();
    void findParts();
    // Patrols: drops waypoints that are gone (false when none is left); heads
    // for a waypoint other than the last one (false with a single waypoint,
    // whose walk skips the arrival check on its first frame); goes idle once
    // the agent has arrived.
    bool prunePatrols();
    bool headForNextPatrol();
    void endWalkOnArrival();
    // The idle and walk parts a kind changes: what a sighting does (true: the
    // state handler stops here) and how a pause or a leg starts.
    virtual bool idleSighting();
    virtual void beginIdle();
    virtual bool walkSighting();
    virtual void beginWalk();
    // Keeps the kit AI's target on the player while alerted (its bursts need it).
    void syncAiTarget();
    // This object's AI, found again when it goes (a copy starts with the original's).
    eng::Ref<kit::AI> ai_;
};

}  // namespace game
