/*
 * Runs the countdown of the revive offer and, when it is accepted, puts the player, weapons, timer
 * and map back in play. Enter arms the countdown, and onFrame ticks it until either ReviveFail
 * opens the results or a tap goes through ToAds, PlayCoinAni and CoinToRevive to the delayed
 * Restore routine. bCount gates both the ticking and the tap, so stopCountdown closes the offer to
 * both. The routines hold only an eng::Ref to the panel and look it up again after each wait,
 * since it may be destroyed meanwhile.
 */
#include "game/battle/revive.h"

#include <string>

#include "engine/core/find_component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/battle_flow.h"
#include "game/battle/battle_m.h"
#include "game/battle/climb_rules.h"
#include "game/battle/revive_restorer.h"
#include "game/battle/settlement.h"
#include "game/battle/smallmap.h"
#include "game/battle/top_time.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/control_scheme.h"
#include "game/player/weapon_wrap_control.h"
#include "kit/camera_control.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/input_control.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"
#include "kit/weapon_behavior.h"

namespace game {

void Revive::onCreate() {
    instance = this;
    if (!root) root = gameObject();
    auto* o = gameObject();
    buttonRevive = eng::findComponent<eng::Button>(o, "buttonRevive", "Revive");
    textCount = eng::findComponent<eng::Text>(o, "textCount", "Revive");
    textLifeNum = eng::findComponent<eng::Text>(o, "textLifeNum", "Revive");
    if (eng::SceneObject* r = o->findChild("Reason")) textReason = r->getComponent<eng::Text>();
    if (auto* b = buttonRevive.get()) b->onClick.addListener(eng::Ref<Revive>(this), &Revive::ToAds);
    showCount(static_cast<int>(countdownTime));
    restorer();  // made now, while the panel's parent is known to be whole
    root->setActive(false);
}

// The coin is optional: without the template coinPrefab stays empty, and PlayCoinAni then waits
// the same time with nothing on show.
void Revive::onStart() {
    if (eng::Resources::hasTemplate(kCoinPath)) coinPrefab = eng::Resources::loadTemplate(kCoinPath);
}

void Revive::onDestroy() {
    if (auto* b = buttonRevive.get()) b->onClick.removeAllListeners();
    // Cleared only while it still points here, so a newer panel that has taken over the handle
    // keeps it.
    if (instance.get() == this) instance.reset();
}

// Finds the helper or adds it on first use, so repeated calls share one component. A panel without
// a parent hosts the helper itself.
ReviveRestorer* Revive::restorer() {
    eng::SceneObject* host = gameObject()->parent() ? gameObject()->parent() : gameObject();
    auto* r = host->getComponent<ReviveRestorer>();
    if (!r) r = host->addComponent<ReviveRestorer>();
    return r;
}

void Revive::showCount(int seconds) {
    if (auto* t = textCount.get()) t->setText(std::to_string(seconds));
}

// Answers false while there is no data base. Enter does not ask this, so the check belongs to
// whoever opens the offer.
bool Revive::HasExtraLife() {
    const dataBase* db = dataBase::m_this.get();
    return db && db->GetExtraLifeNum() > 0;
}

// Resets everything a previous offer left behind, so the panel can be reused. The bRevive mark set
// here outlives the offer; the settlement screen clears it on the way out.
void Revive::Enter(LossCause cause) {
    if (root) root->setActive(true);
    if (auto* t = textReason.get()) t->setText(settlement::lossReason(cause));
    bCount = true;
    bRevive = true;
    countTime = 0;
    deltaTime = 0;
    accepted_ = false;
    showCount(static_cast<int>(countdownTime));
    const dataBase* db = dataBase::m_this.get();
    if (auto* t = textLifeNum.get()) t->setText("x " + std::to_string(db ? db->GetExtraLifeNum() : 0));
    // Looked up only when the handle is empty; Restore tries the battle once more if it is still
    // empty by then.
    if (!fpsPlayer) {
        if (auto* battle = battleM::instance.get()) fpsPlayer = battle->m_FPSPlayer;
    }
}

// Adds up frame time and counts one tick whenever more than a second has gathered. With a length
// of 5 the label goes 4, 3, 2, 1, 0, and the tick that shows 0 also ends the offer. With 2.5 it
// shows 1, 0, 0 and ends on the third tick, as 3 is past 2.5.
void Revive::onFrame() {
    if (!bCount) return;
    deltaTime += eng::Time::deltaTime();
    if (deltaTime > 1.0f) {
        countTime += 1;
        showCount(static_cast<int>(countdownTime - countTime));
        // The surplus over one second is dropped, so a long frame counts as one tick and the label
        // never skips a number.
        deltaTime = 0;
    }
    // Reached or passed: a countdown of a fractional length still ends.
    if (countTime >= countdownTime) ReviveFail();
}

// Leaves accepted_ and bRevive alone: the first must keep refusing taps until the next Enter, the
// second must last until the results are left.
void Revive::stopCountdown() {
    bCount = false;
    countTime = 0;
    deltaTime = 0;
}

void Revive::ReviveFail() {
    // Comes first so that no later frame can fail the offer again and ToAds refuses a late tap.
    stopCountdown();
    if (LastDataManager::gameMode == GameMode::CLIMB) {
        if (ClimbRules* rules = climbRules()) rules->showResults();
    } else if (auto* battle = battleM::instance.get()) {
        battle->ShowResultNum();
        if (auto* results = settlement::m_this.get()) results->enter(battle->stats);
    }
    gameObject()->setActive(false);
}

void Revive::Leave() {
    if (root) root->setActive(false);
}

// Starts the battle through BattleFlow; unlike CoinToRevive it schedules no Restore and spends no
// extra life itself.
void Revive::AdsToRevive() {
    BattleFlow::startGame();
}

void Revive::ToAds() {
    // One tap, one revive: a second tap (or a tap after the offer ran out) does nothing.
    if (accepted_ || !bCount) return;
    PlayCoinAni();
}

void Revive::PlayCoinAni() {
    // Set before either path starts, because the restore comes at least a second later and a
    // second tap in that time would spend another life.
    accepted_ = true;
    if (!bShowCoinAni) {
        CoinToRevive();
        return;
    }
    // The countdown must stop before the coin plays, or it could run out during the wait and open
    // the results over an accepted revive.
    stopCountdown();
    if (root) root->setActive(false);
    eng::SceneObject* parent = nullptr;
    if (auto* cam = eng::Camera::main()) parent = cam->gameObject()->findChild("Weapon Camera");
    if (coinPrefab) coinItem = eng::SceneObject::instantiate(coinPrefab.get(), parent, false);
    // The coin's end-of-animation call belongs to the coin component; without
    // one, the revive follows after the animation's length.
    restorer()->startRoutine(CoinFallback(eng::Ref<Revive>(this)));
}

eng::Routine Revive::CoinFallback(eng::Ref<Revive> self) {
    co_await eng::waitSeconds(kCoinSeconds);
    if (auto* r = self.get()) r->CoinToRevive();
}

// Schedules the restore and records the kills and head shots reached so far. Restore opens with a
// wait, so both figures are taken before the player is back. From the tap this makes 1 second
// without the coin and 1.5 + 1 = 2.5 seconds with it.
void Revive::CoinToRevive() {
    restorer()->startRoutine(Restore(eng::Ref<Revive>(this)));
    stopCountdown();
    if (auto* battle = battleM::instance.get()) {
        lastKilledCount = battle->stats.killed;
        lastHeadShoot = battle->stats.headShots;
    }
}

eng::Routine Revive::Restore(eng::Ref<Revive> self) {
    co_await eng::waitSeconds(kRestoreDelay);
    Revive* r = self.get();
    // A panel destroyed during the wait ends the revive here, before anything is changed and
    // before the extra life is taken.
    if (!r) co_return;
    if (r->coinItem) r->coinItem->destroy();
    if (r->root) r->root->setActive(false);

    battleM* battle = battleM::instance.get();
    kit::FPSPlayer* player = r->fpsPlayer.get();
    if (!player && battle) player = battle->m_FPSPlayer.get();
    if (player) {
        player->gameObject()->setActive(true);
        player->HealPlayer(0, false, kReviveHitPoints, 0);
        if (auto* walker = player->FPSWalkerComponent.get()) walker->cancelSprint = false;
    } else {
        // Only the player's own steps are skipped; the timer, the map and the extra life below are
        // still handled.
        eng::log::error("Revive: no player to bring back");
    }
    // Climb mode is left out here and at the end of the routine: it neither restarts this timer
    // nor resumes through battleM.
    if (LastDataManager::gameMode != GameMode::CLIMB && battle) {
        if (auto* timer = topTime::m_this.get()) timer->enterGame(battle->mapCurrent);
    }
    // The fire inputs start released: nobody holds the button after the revive.
    if (auto* input = kit::InputControl::instance.get()) input->releaseFire();
    if (battle) {
        if (auto* cc = battle->m_CameraControl.get()) cc->setEnabled(true);
    }
    if (player) {
        if (auto* look = player->MouseLookComponent.get()) look->setEnabled(true);
    }
    setLookCursor(true);
    LastDataManager::bPlayerDie = false;

    dataBase* db = dataBase::m_this.get();
    const int slot = db ? db->GetLastWeaponIndex() : 0;
    kit::PlayerWeapons* weapons =
        player ? player->PlayerWeaponsComponent.get() : kit::PlayerWeapons::m_this.get();
    if (weapons) {
        // The slot is marked as owned before it is equipped below. Without a data base the slot is
        // 0.
        if (auto* w = weapons->behaviorAt(slot)) w->haveWeapon = true;
        weapons->ResumeDeadDropped();
        if (WeaponWrapControl* wrap = WeaponWrapControl::instance.get())
            wrap->WrapGun(slot);
        else
            weapons->selectWeapon(slot);
    }
    if (auto* map = smallmap::m_this.get()) {
        map->UpdateSmallMapList();
        map->UpdateState();
    }
    // The life is paid here, at the end of the restore, and not on the tap.
    if (db) db->GainExtraLifeNum(-1);
    if (auto* music = bgmusicM::instance.get()) music->enterBattle();
    // The battle goes on: refills dropped while the player was dead come back,
    // and a total reached meanwhile wins now.
    if (battle && LastDataManager::gameMode != GameMode::CLIMB) battle->ResumeAfterRevive();
}

void Revive::inspect(eng::Inspector& in) {
    in("countdownTime", countdownTime);
    in("bShowCoinAni", bShowCoinAni);
    in.readOnly("countTime", countTime);
    in.readOnly("bCount", bCount);
    in("bRevive", bRevive);
    in.readOnly("accepted", accepted_);
    in.readOnly("lastKilledCount", lastKilledCount);
    in.readOnly("lastHeadShoot", lastHeadShoot);
}

}  // namespace game
