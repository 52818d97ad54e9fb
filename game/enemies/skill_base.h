#pragma once
// The common base of enemy skills: the enemy's per-frame step pulls it into
// its skill state while one of its skills reports casting. Every operation
// does nothing here; a skill kind overrides them.
#include <any>
#include <vector>

#include "engine/core/component.h"

namespace game {

class SkillBase : public eng::Component {
    VS_COMPONENT(SkillBase)
  public:
    bool isSkilling = false;  // casting now
    float condition = 0;      // trigger threshold

    virtual void Init() {}
    virtual void TriggerCondition(float conditionNum) { (void)conditionNum; }
    virtual void SkillCast(const std::vector<std::any>& values) { (void)values; }
    virtual void SkillCastOver() {}
    virtual bool CanCast() { return false; }
    bool GetIsSkilling() const { return isSkilling; }

    void inspect(eng::Inspector& in) override {
        in("isSkilling", isSkilling);
        in("condition", condition);
    }
};

}  // namespace game
