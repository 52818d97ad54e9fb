#pragma once
// A self-contained patrol soldier: walks its patrol points back and forth
// (waiting patrolWaitTime at each), chases the player it sees within findDis
// or that shot it, gives up after 5 s of chasing, stands and shoots with a
// 30-bullet count, reloads. It drives the animation parameter "AnimState";
// its animation events land on eAnimEvent (shots, reload end). The battle
// code neither makes nor calls it: it runs wherever a template carries it.
//
// With fewer than two patrol points it keeps its place. It notices the
// player's death and return by itself (a revive, a new battle), and leaves
// the shared list when destroyed.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng
namespace kit {
class AI;
}

namespace game {

class GunBase;
class NPCAttack;

class enemyAI : public eng::Component {
    VS_COMPONENT(enemyAI)
  public:
    eng::Ref<eng::SceneObject> playerObj;
    eng::Ref<NPCAttack> npcAttack;
    eng::Ref<eng::Animator> animator;
    eng::Ref<kit::AI> m_ai;
    eng::Ref<eng::NavMeshAgent> agent;
    eng::Ref<GunBase> gun;
    float minAp = 3, maxAp = 5;

    static inline std::vector<eng::Ref<enemyAI>> list;
    static inline bool isInit = false;
    static inline bool isPlayerDie = false;

    eng::Vector3 lookDir;
    int state = 0;  // 0 patrol, 1 chase, 2 attack, 3 reload, -1 dead
    float timeCount = 0, timeCount1 = 0;
    float totalZhuiZongTime = 0;
    float timeInterver = 0.5f;
    bool m_isSeePlayer = false, willHit = false;
    std::vector<eng::Vector3> patrolPs;
    int patrolState = 1;  // 1 walking to a point, 0 waiting at it
    int patrolIndex = 0, patrolDir = 1;
    float patrolWaitCount = 0, patrolWaitTime = 5;
    bool patrolHasPaxu = true;
    float runSpeed = 3.5f, walkSpeed = 1.4f;
    int gunBulletAll = 30;
    float findDisOrg = 15, findDis = 15;
    float attackDis = 14, attackMoveDis = 18;
    bool m_beAttack = false;
    float toPlayerDis = 1000;
    eng::Vector3 look_playerPose;

    void enterPatrol();
    void EnterTracing();
    void enterAttack();
    void EnterMoveAttack();
    void ReloadOver();
    void ShootToReduceBullet();
    void beAttack();
    void whenDie();
    void playerDie();
    static void s_playerDie();
    void initDis();
    void lookeAtPlayer();
    float look_judge() const;
    static float getAngleDis(const eng::Vector3& p0, const eng::Vector3& dir, const eng::Vector3& p1);
    bool isSeePlayer();
    void dropItem();
    // The loot kind for a draw b in 0..99 (negative: none).
    static int lootKind(int b);
    // The next patrol index from `index` going `dir` over `count` points (dir may turn).
    static int nextPatrolIndex(int index, int& dir, int count);

    void onStart() override;
    void onFrame() override;
    void onDestroy() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    void update1();
    void patrolStep();
    void setAnim(int value);
    void goTo(const eng::Vector3& p, float speed);
    bool arrived() const;
    static void followPlayerLife();
    static void addClipEvents(eng::Animator* a);
};

}  // namespace game
