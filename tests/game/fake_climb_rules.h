#pragma once
// Climb rules for tests: the additions and switches are plain fields, and
// install() hands them to the battle manager (made when there is none) and
// puts the game in Climb mode (unless asked not to). current() finds them.
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "game/battle/battle_m.h"
#include "game/battle/climb_rules.h"
#include "game/data/last_data_manager.h"

namespace game::test {

class FakeClimbRules : public eng::Component, public ClimbRules {
    VS_COMPONENT(FakeClimbRules)
  public:
    Keep additions;
    bool chaseAtBirth = false;
    bool headShotBuff = false;
    bool choiceOpen = false;
    int runsStarted = 0, losses = 0, resultsShown = 0, clears = 0;
    std::vector<eng::SceneObject*> living;  // the run's enemies
    int headShotBuffs = 0, furyBuffs = 0;

    Keep keep() const override { return additions; }
    bool bornAttack() const override { return chaseAtBirth; }
    bool buffHeadShoot() const override { return headShotBuff; }
    bool additionChoiceOpen() const override { return choiceOpen; }
    void openHeadShotBuff() override { ++headShotBuffs; }
    void openFuryBuff() override { ++furyBuffs; }
    void startRun() override { ++runsStarted; }
    void lose() override { ++losses; }
    void showResults() override { ++resultsShown; }
    void clearEnemies() override { ++clears; }
    std::vector<eng::SceneObject*> enemies() const override { return living; }
    eng::SceneObject* guide() const override { return nullptr; }

    static FakeClimbRules* install(bool climbMode = true) {
        battleM* b = battleM::instance.get();
        if (!b) b = eng::SceneObject::create("battleM")->addComponent<battleM>();
        auto* rules = b->gameObject()->addComponent<FakeClimbRules>();
        b->setClimbRules(rules, *rules);
        if (climbMode) LastDataManager::gameMode = GameMode::CLIMB;
        return rules;
    }
    static FakeClimbRules* current() { return dynamic_cast<FakeClimbRules*>(climbRules()); }
};

}  // namespace game::test
