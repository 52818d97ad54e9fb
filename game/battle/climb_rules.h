#pragma once
// What Climb mode changes in the battle code shared with Normal mode. The
// Climb run controller implements it and hands itself to the battle manager
// (battleM::setClimbRules); in Normal mode there is none and the shared code
// runs its Normal rules. Enemy deaths reach the controller through each
// enemy's onDie, which it subscribes to for the enemies it creates.
#include <vector>

namespace eng {
class SceneObject;
}

namespace game {

class ClimbRules {
  public:
    // The run's addition totals the damage rules read.
    struct Keep {
        float accurate = 0;             // bonus per successive hit on the same enemy
        float stealLife = 0;            // share of dealt damage healed
        float damage = 0;               // weapon damage bonus
        float critical = 0;             // critical-hit damage bonus
        float criticalProbability = 0;  // chance of a critical hit
        float defencePercentage = 0;    // damage taken is divided by (1 + this)
        float grenadeAddDamage = 0;     // added to the player's grenade blasts
    };

    virtual ~ClimbRules() = default;

    virtual Keep keep() const = 0;
    // Enemies start chasing as soon as they are born.
    virtual bool bornAttack() const = 0;
    // The head-shot buff is running (hits draw a random multiplier).
    virtual bool buffHeadShoot() const = 0;
    // The addition choice (or its introduction) is open: movement and firing wait.
    virtual bool additionChoiceOpen() const = 0;

    // A buff pickup was taken: the head-shot buff, the fury buff (the run's buff control starts them).
    virtual void openHeadShotBuff() = 0;
    virtual void openFuryBuff() = 0;

    // The battle scene has started in Climb mode.
    virtual void startRun() = 0;
    // The player died.
    virtual void lose() = 0;
    // The revive was declined or used up: the Climb results.
    virtual void showResults() = 0;
    // The results screen leaves: the run's enemies go.
    virtual void clearEnemies() = 0;

    // For the minimap: the run's living enemies and the guide character (or null).
    virtual std::vector<eng::SceneObject*> enemies() const = 0;
    virtual eng::SceneObject* guide() const = 0;
};

// The rules of the battle being played, or null (Normal mode, or no battle).
ClimbRules* climbRules();
// The additions in force (all 0 outside a Climb run).
ClimbRules::Keep climbKeep();
// The run's switches (all false outside a Climb run).
bool climbBornAttack();
bool climbHeadShotBuff();
bool climbAdditionChoiceOpen();

}  // namespace game
