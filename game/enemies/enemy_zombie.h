#pragma once
// The melee zombie: wanders slowly between waypoints, charges when it sees
// the player, strikes with one of three attacks, staggers when hit often
// enough and, when revivable, gets up with full health after being brought
// low. The zombie bosses are larger copies of the same component; the ranged
// zombie (EnemyZombieRanged) throws instead of striking.
#include <string>

#include "engine/core/object.h"
#include "game/enemies/enemy.h"

namespace game {

class EnemyClips;

class EnemyZombie : public Enemy {
    VS_COMPONENT(EnemyZombie)
  public:
    static constexpr float kReviveReachDistance = 2;  // a revive ends when the player comes this close

    std::string aniHit = "AniHit";  // trigger of the stagger animation
    eng::Ref<eng::SceneObject> throwPoint;
    eng::Ref<EnemyClips> enemyAudioClips;
    float multiple = 1.2f;       // x scale x 1.2 (set in Init)
    float multipleAttack = 1;    // melee damage factor (Climb: the floor's)
    bool bCanRevive = false;
    bool bRevive = false;        // reviving now
    float beHitTime = 0.5f;      // stagger length
    float reviveTime = 5;        // longest revive
    float hitOdd = 0;            // accumulated stagger chance

    // Adds one event per name at playPartTimes[i] x the clip's length, when
    // the clip has no events yet.
    static void AddEventClip(const std::vector<std::string>& eventNames, const std::vector<float>& playPartTimes,
                             const eng::AnimationClipPtr& clip);
    // The stagger roll of one hit against a draw in [0, 1]: true when it
    // staggers (and hitOdd restarts), else hitOdd grows.
    bool rollStagger(float draw, bool bHeadShoot);

    bool CanStartRevive() const override { return bCanRevive && !bRevive; }

    void Init() override;
    void InitAniEvent() override;
    void InitDress() override {}
    void TraceState() override;
    void FireState() override;
    void FireMoveState() override {}
    void RunAway() override;
    void ReviveState() override;
    void DieState() override;
    void BeAttack() override;
    void ShowDamageText(float damage, bool bHeadShoot) override;

    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  protected:
    // Where a sighting from IDLE or WALK leads, and the attack a charge ends in.
    virtual EnemyState engageState() const;
    virtual EnemyState closeState() const { return EnemyState::FIRE; }
    virtual float closeDistance() const { return toAttackDis; }
    // The melee zombie strikes from twice its size once it has charged.
    virtual void onChargeEntry() { toAttackDis = multiple * 2; }
    // Sight plus the sight range, alerting on a sighting.
    bool sighted();
    bool idleSighting() override { return walkSighting(); }
    void beginIdle() override;
    bool walkSighting() override;
    void beginWalk() override;
    float chargeLimit() const;
};

}  // namespace game
