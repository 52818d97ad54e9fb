#pragma once
// The books of one battle, kept by the battle manager: kills against the
// level's total, head-shot kills, the gold figure of the result and how the
// battle stands. The status panel and the results screen show it; the
// manager's onKill and onBattleEnded hand it to whoever listens.
namespace game {

enum class BattleOutcome { Playing, Won, Lost };
// How a lost battle was lost: the player killed, or the level's time ran out.
enum class LossCause { None, Killed, TimeOut };

struct BattleStats {
    int killed = 0;
    int total = 0;      // enemies of the level
    int headShots = 0;  // kills by a hit on the head
    int gold = 0;       // the result's gold: the level's gold on a win, half of it on a loss
    BattleOutcome outcome = BattleOutcome::Playing;
    LossCause lossCause = LossCause::None;  // set with a loss, cleared when a revive plays on

    bool won() const { return outcome == BattleOutcome::Won; }
};

}  // namespace game
