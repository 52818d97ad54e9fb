/*
 * Starts a Normal battle or goes home: the last level becomes a variant, the variant becomes a
 * scene number, and that goes to the loading panel, or straight to the scene loader without one.
 */
#include "game/battle/battle_flow.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/battle_m.h"
#include "game/battle/loading.h"
#include "game/data/data_base.h"

namespace game {

int BattleFlow::chooseVariant(int level) {
    // Level 3 stays variant 3, which startGame loads as scene 5; level 6 or a negative level is
    // drawn at random.
    return level < 6 && level >= 0 ? level : eng::Random::range(0, 6);
}

void BattleFlow::startGame() {
    if (auto* music = bgmusicM::instance.get()) music->stopBG();
    // The old enemies go while the battle that lists them is still there.
    if (auto* battle = battleM::instance.get()) battle->ClearEnemy();
    dataBase* db = dataBase::m_this.get();
    const int level = db ? db->GetLastLevel() : 0;
    const int variant = chooseVariant(level);
    if (db) db->SetLastMap(variant);
    if (auto* l = loading::instance.get()) {
        l->loadScane(variant + kFirstBattleScene);
    } else {
        eng::log::warning("battle flow: no loading panel; loading the battle directly");
        eng::Engine::get().scenes().loadScene(variant + kFirstBattleScene);
    }
}

void BattleFlow::enterHome() {
    eng::Engine::get().scenes().loadScene(kHomeScene);
    if (auto* music = bgmusicM::instance.get()) music->enterHome();
}

}  // namespace game
