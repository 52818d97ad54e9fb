#pragma once
// Runs one Normal-mode battle: picks the level's row, places the player,
// puts props into the map, creates the first wave, refills the battlefield
// two seconds after each kill until the level's total has been scheduled, and
// ends the battle with a win (all killed) or a loss (death or time out),
// handing over to the revive offer or the results screen. In Climb mode it
// hands the battle to the Climb rules (ClimbRules).
//
// It keeps the battle's books (BattleStats) from the deaths of the enemies it
// creates: each enemy's onDie is its one report. onKill follows every booked
// kill, onBattleEnded the win or the loss.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/battle/battle_stats.h"
#include "game/data/enemy_born_info.h"
#include "game/data/level_data.h"

namespace eng {
class SceneObject;
}
namespace kit {
class CameraControl;
class FPSPlayer;
}  // namespace kit

namespace game {

class ClimbRules;
class EnemyBase;
struct EnemyDeath;

class battleM : public eng::Component {
    VS_COMPONENT(battleM)
  public:
    static inline eng::Ref<battleM> instance;

    MapInfo mapCurrent;
    bool hasMap = false;                                    // mapCurrent holds the level being played
    std::vector<eng::Ref<EnemyBase>> listEnemies;           // living enemies, in creation order
    std::vector<eng::Ref<eng::SceneObject>> listDeadEnemy;  // bodies of the dead
    std::vector<MapInfo> maps;
    eng::Ref<eng::SceneObject> playerObj;
    eng::Ref<kit::FPSPlayer> m_FPSPlayer;
    eng::Ref<kit::CameraControl> m_CameraControl;
    eng::Ref<eng::SceneObject> uiCanvas;
    BattleStats stats;
    eng::Event<const BattleStats&> onKill;
    eng::Event<const BattleStats&> onBattleEnded;
    int everyLivingCount = 0;
    int surplusEnemyNum = 0;  // of the level's total, not yet scheduled for creation

    // Refills dropped because the player was dead when they were due; a
    // revive brings them back (ResumeAfterRevive).
    int droppedRefills = 0;
    // Statistics of the battle (driver, autopilot).
    int createdCount = 0;
    int maxAliveCount = 0;
    std::array<int, 6> createdByType{};  // enemies created, by EnemyType

    void Init();
    void InitMapData();
    void EnterMap();
    void SetPlayerDir(float x, float y, float z);
    void CreateByLevel();
    // Books one enemy's death (from its onDie).
    void whenEnemyDie(const EnemyDeath& death);
    void win();
    void lose(LossCause cause = LossCause::Killed);
    void winOrLose(bool isWin);
    // True while the level is being played: not yet won or lost, the player alive.
    bool playing() const;
    void ShowResultNum();
    void settlementEnterWin();
    void ClearEnemy();
    void leaveMap();

    // Called by the revive once the player is back (bPlayerDie cleared): a
    // total reached while dead wins now; refills dropped while dead are
    // scheduled again.
    void ResumeAfterRevive();
    // Refills scheduled and not yet created.
    int pendingRefills() const { return pendingRefills_; }

    // Creates one enemy of the level's kind at a spawn point and hooks it up
    // (null for an unknown kind or without a spawn point): soldiers (kind 0),
    // a boss or zombie boss (1), zombies, three in ten ranged (2).
    EnemyBase* createEnemy(const std::shared_ptr<EnemyBornInfo>& info);
    eng::Vector3 playerPosition() const;
    // Whether a zombie of a zombie wave may revive, for a map (1-based) and a draw in [0, 1].
    static bool zombieRevives(int mapIndex, float draw);

    // Climb mode's rules, held while `owner` lives (null: Normal mode).
    void setClimbRules(ClimbRules* rules, const eng::Object& owner);
    ClimbRules* climbRules() const;

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

  private:
    void hookUp(EnemyBase* e);
    void startRefill(int count, float delay);
    eng::Routine DelayedCreation(int count, float delay);
    void dropPendingRefills();
    void setControlsEnabled(bool on);
    void moveToDead(eng::SceneObject* body);
    int pendingRefills_ = 0;
    ClimbRules* climbRules_ = nullptr;
    std::weak_ptr<eng::LifeToken> climbOwner_;
    bool warnedKind_ = false;
};

}  // namespace game
