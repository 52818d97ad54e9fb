#pragma once
// The boss's supply run: once a hit leaves the boss below the threshold it
// runs to a supply crate, breaks it open and heals when it takes the health
// the crate leaves. Each use halves the threshold.
//
// Crates are the active scene objects whose name holds "Crate" and that take
// damage (a kit::DamageReceiver: the explosive crates). Breaking one deals it
// 200 damage; the health pickup it leaves calls GetSupple on the boss.
#include <vector>

#include "engine/core/object.h"
#include "game/enemies/skill_base.h"
#include "game/enemies/supply_receiver.h"

namespace eng {
class NavMeshAgent;
class SceneObject;
}  // namespace eng

namespace game {

class EnemyBase;

class SkillSupply : public SkillBase, public SupplyReceiver {
    VS_COMPONENT(SkillSupply)
  public:
    static constexpr float kBreakDistance = 1.5f;
    static constexpr float kBreakDamage = 200;

    eng::Ref<eng::NavMeshAgent> agent;  // the caster's (from the first SkillCast)
    eng::Ref<EnemyBase> enemyBase;
    std::vector<eng::Ref<eng::SceneObject>> crates;
    eng::Ref<eng::SceneObject> currentCrate;
    float allHP = 0;    // the caster's full hit points
    bool bGet = false;  // this run's supply has been taken

    // The supply crates of the loaded scenes.
    static std::vector<eng::SceneObject*> findCrates();
    // Whether a crate has been broken already (gone, or no visible mesh left).
    static bool crateBroken(const eng::SceneObject* crate);

    void Init() override;
    void TriggerCondition(float conditionNum) override;
    // values[0]: the caster's eng::NavMeshAgent*.
    void SkillCast(const std::vector<std::any>& values) override;
    void SkillCastOver() override;
    bool CanCast() override;
    // The health pickup heals the caster (once per run; never a dead caster).
    void GetSupple() override;

    void onStart() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    void pruneCrates();
    bool casterDead() const;
};

}  // namespace game
