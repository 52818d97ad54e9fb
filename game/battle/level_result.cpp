/*
 * Turns a won battle into 1 to 3 stars and stored progress, reading the status panel, the timer
 * and the profile through their m_this references. Call SaveStars before AddOneLevel: it credits
 * the stars to the level GetLastLevel names, and AddOneLevel moves that number on.
 */
#include "game/battle/level_result.h"

#include "engine/core/log.h"
#include "game/battle/top_left_battle_ui.h"
#include "game/battle/top_time.h"
#include "game/data/data_base.h"

namespace game {

int LevelResult::Stars(float hp, bool timeStar) {
    // The health limit is strict: 50 with the time star gives 2, 50.5 gives 3.
    return 1 + (hp > 50 ? 1 : 0) + (timeStar ? 1 : 0);
}

int LevelResult::SaveStars() {
    dataBase* db = dataBase::m_this.get();
    if (!db) {
        eng::log::error("level result: no profile to save the stars in");
        return 0;
    }
    const auto* status = topLeftBattleUI::m_this.get();
    const auto* timer = topTime::m_this.get();
    const float hp = status ? status->m_hp : 0.0f;
    const bool timeStar = timer && timer->GetRemainderTimeStar();
    const int stars = Stars(hp, timeStar);
    const int played = db->GetLastLevel();
    db->SetStarsLightAlliance(played, stars);
    const int current = db->GetCurrentLevel();
    // Replaying an older level unlocks nothing: winning 5 with 5 current opens 6, winning 3 leaves
    // 5. Level 179 is the last, as 180 fails the bound.
    if (played == current && current + 1 < kLevelCount) db->SetCurrentLevel(current + 1);
    return stars;
}

void LevelResult::AddOneLevel() {
    dataBase* db = dataBase::m_this.get();
    if (!db) return;
    const int next = db->GetLastLevel() + 1;
    if (next >= kLevelCount) {
        eng::log::warning("level result: level ", next, " does not exist; staying on the last level");
        return;
    }
    db->SetLastLevel(next);
}

bool LevelResult::NextLevelUnlocked() {
    const dataBase* db = dataBase::m_this.get();
    if (!db) return false;
    const int next = db->GetLastLevel() + 1;
    return next < kLevelCount && next <= db->GetCurrentLevel();
}

}  // namespace game
