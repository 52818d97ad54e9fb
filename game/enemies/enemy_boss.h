#pragma once
// The armed boss: two rifles, wanders to random points of the navigation
// mesh, stands and fires when it sees the player, strafes sideways firing the
// rifle on that side, backs off for a moment after heavy damage, and runs to
// a supply crate to heal when badly hurt (its SkillSupply).
#include <optional>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/gfx/material.h"
#include "engine/nav/nav_types.h"
#include "game/enemies/enemy_base.h"

namespace game {

class CharacterDamage;

class EnemyBoss : public EnemyBase {
    VS_COMPONENT(EnemyBoss)
  public:
    static constexpr float kCloseDistance = 5;
    static constexpr float kBehindDot = -0.98f;
    static constexpr float kEyeHeight = 1;  // the sight ray leaves from the chest, above the feet

    eng::Ref<eng::SceneObject> akRight, akLeft;
    eng::Ref<eng::SceneObject> mesh;  // the body (its renderers take a material of mats)
    std::vector<eng::MaterialPtr> mats;
    eng::Ref<CharacterDamage> characterDamage;
    float deltaTime = 0;
    float idleTime = 0;
    float fireTime = 0;
    eng::Vector3 lookDir;
    eng::Vector3 toPos;
    float runSpeed = 4;
    eng::Ref<eng::SceneObject> rayPoint;  // not used by the sight test
    std::vector<eng::AnimationClipPtr> clips;
    float damageTotal = 0;  // since the last retreat
    float damageRun = 1000;  // a retreat follows more damage than this
    bool toRight = false;
    float moveTime = 0;
    eng::NavMeshPath path;  // scratch path for the reachability tests
    float runTime = 0;
    bool bRun = true;  // the retreat backs away (else it runs to a random point)

    bool CanSeePlayer();
    // A random point of the navigation mesh at the boss's height (its own
    // position when there is no mesh).
    eng::Vector3 GetRandomLocation();
    // The point for a triangulation and three draws (triangle, two weights);
    // nullopt when the mesh has no whole triangle.
    static std::optional<eng::Vector3> pointOnMesh(const eng::NavMeshTriangulation& tri, int triangle, float u,
                                                   float v);

    void Init() override;
    void IdleState() override;
    void WalkState() override;
    void TraceState() override;
    void FireState() override;
    void FireMoveState() override;
    void RunAway() override;
    void CastSkill() override;
    void DieState() override;
    void BeAttack() override;
    void ShowDamageText(float damage, bool bHeadShoot) override;
    void WhenPlayerDie() override;

    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    void enterCommon();  // the rifles every state but FIREMOVE shows
    void showRifles(bool right, bool left);
    void haltAgent();  // stopped at speed 0 (when on the mesh)
    bool pathComplete(const eng::Vector3& to);
    void faceTowards(const eng::Vector3& point);
    void enterStrafeSide(bool right);
    bool retreatOver();
};

}  // namespace game
