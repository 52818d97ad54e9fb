/*
 * Shows the outcome of a battle, offers a rewarded video for more gold and leads on to the next
 * battle or home. enter fills the labels from the battle's stats, sets up the ads and hands over
 * to SetStars, whose routine lights the stars and only then reveals the buttons. m_isWin,
 * shownGold_ and bonusTaken_ are set in enter and carry the result to the later clicks and ad
 * callbacks. Each enter stops the routines of the previous showing, so two countdowns or star
 * sequences cannot overlap.
 */
#include "game/battle/settlement.h"

#include <algorithm>
#include <string>

#include "engine/core/find_component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/battle_flow.h"
#include "game/battle/battle_m.h"
#include "game/battle/battle_stats.h"
#include "game/battle/climb_rules.h"
#include "game/battle/level_result.h"
#include "game/battle/revive.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "game/services/ad_placements.h"
#include "game/services/ads_manager.h"

namespace game {

namespace {
// Both overloads ignore an empty handle, so a layout may lack a child. The second switches the
// object the component sits on, not the component itself.
void show(const eng::Ref<eng::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
template <class C>
void show(const eng::Ref<C>& c, bool on) {
    if (c) c->gameObject()->setActive(on);
}
}  // namespace

void settlement::onCreate() {
    m_this = this;
    auto* o = gameObject();
    if (o->parent()) m_canvas = o->parent()->getComponentInParent<eng::Canvas>();
    killText = eng::findComponent<eng::Text>(o, "StatisticsNum/KillNum", "settlement");
    HeadShootText = eng::findComponent<eng::Text>(o, "StatisticsNum/HeadShootNum", "settlement");
    rewardText = eng::findComponent<eng::Text>(o, "StatisticsNum/GoldNum", "settlement");
    loseHint = eng::findComponent<eng::Text>(o, "lose/Hint", "settlement");
    backHome = eng::findComponent<eng::Button>(o, "backHome", "settlement");
    nextLevel = eng::findComponent<eng::Button>(o, "nextLevel", "settlement");
    restart = eng::findComponent<eng::Button>(o, "restart", "settlement");
    addRoot = o->findChild("addRoot");
    addButton = eng::findComponent<eng::Button>(o, "addRoot/addButton", "settlement");
    addRunImage = eng::findComponent<eng::Image>(o, "addRoot/addRunImage", "settlement");
    // Stars assigned beforehand are kept. Otherwise only the children found are added, so the list
    // may hold fewer than three, and SetStars limits its count to the list's size.
    if (stars.empty()) {
        for (const char* path : {"stars/0", "stars/1", "stars/2"})
            if (auto* s = o->findChild(path)) stars.emplace_back(s);
    }
    eng::Ref<settlement> self(this);
    auto hook = [&](const eng::Ref<eng::Button>& b, void (settlement::*fn)()) {
        if (b) b->onClick.addListener(self, fn);
    };
    hook(backHome, &settlement::click0);
    hook(nextLevel, &settlement::nextLevelClick);
    hook(restart, &settlement::reStartClick);
    hook(addButton, &settlement::addClick);
    o->setActive(false);  // shown by enter
}

// Drops the wait for a video so that one loading later cannot bring up the offer on a hidden
// screen; enter subscribes again when needed.
void settlement::onDisable() {
    rewardedReady_.reset();
}

void settlement::onDestroy() {
    rewardedReady_.reset();
    if (m_this.get() == this) m_this.reset();
}

// Negative gold shows as 0. The figure is kept in shownGold_ because the bonus is worked out from
// it.
void settlement::setRewardText(int gold) {
    shownGold_ = std::max(0, gold);
    if (auto* t = rewardText.get()) t->setText(std::to_string(shownGold_));
}

const char* settlement::lossReason(LossCause cause) {
    switch (cause) {
        case LossCause::TimeOut: return "Time ran out";
        case LossCause::Killed: return "You were killed";
        case LossCause::None: break;
    }
    return "";
}

// Puts the reason in front of the fixed line: TimeOut gives "Time ran out: the enemy held the
// ground. Try again!", and a cause without a reason gives the line alone.
std::string settlement::loseHintText(LossCause cause) {
    const std::string reason = lossReason(cause);
    return reason.empty() ? "The enemy held the ground. Try again!"
                          : reason + ": the enemy held the ground. Try again!";
}

void settlement::enter(const BattleStats& stats) {
    const bool isWin = stats.won();
    m_isWin = isWin;
    bonusTaken_ = false;
    setRewardText(stats.gold);
    // A loss leaves the figure of an earlier win in place; bonusGrant reads it only for a win.
    if (isWin) rewardGold = stats.gold;
    if (auto* t = killText.get()) t->setText(std::to_string(stats.killed) + "/" + std::to_string(stats.total));
    if (auto* t = HeadShootText.get()) t->setText(std::to_string(stats.headShots));
    if (auto* t = loseHint.get()) t->setText(loseHintText(stats.lossCause));
    if (auto* c = m_canvas.get()) c->setRenderMode(eng::RenderMode::ScreenSpaceOverlay);
    // The object is activated before the routines below are started on it; AftetAdsGold likewise
    // starts its routine only on an active screen.
    gameObject()->setActive(true);

    show(winRoot ? winRoot : (winRoot = gameObject()->findChild("win")), isWin);
    show(loseRoot ? loseRoot : (loseRoot = gameObject()->findChild("lose")), !isWin);
    // Runs ahead of SetStars, which reads the level's star count from the data base.
    if (isWin) LevelResult::SaveStars();

    auto& ads = AdsManager::Instance();
    if (adsCounter == 0 && ads.IsInterstitialAdReady()) ads.ShowInterstitialAd(ad_place::settlement);
    // The counter runs 0 to 10 and wraps, so the ad is due on one showing in eleven, wins and
    // losses alike. It advances even when no ad was ready, so a missed turn is not made up on the
    // next screen.
    adsCounter = (adsCounter + 1) % (AdsInterval + 1);

    stopAllRoutines();
    rewardedReady_.reset();
    // A video that is ready now is offered for a limited time. Otherwise the offer stays hidden
    // until the service reports one.
    if (ads.IsRewardedVideoReady()) {
        show(addRoot, true);
        if (addRoot) {
            if (auto* g = addRoot->getComponent<eng::CanvasGroup>()) g->setAlpha(1.0f);
        }
        if (auto* ring = addRunImage.get()) ring->setFillAmount(1.0f);
        startRoutine(OfferCountdown(kOfferSeconds));
    } else {
        show(addRoot, false);
        eng::Ref<settlement> self(this);
        rewardedReady_ = ads.SubscribeRewardedVideoReady([self](const std::string& id) {
            if (auto* s = self.get()) s->OnRewardedVideoLoaded(id);
        });
    }
    SetStars();
}

void settlement::OnRewardedVideoLoaded(const std::string&) {
    // One report is enough, so the subscription ends with it. An offer shown this way starts no
    // countdown and stays until it is tapped or the screen is left.
    rewardedReady_.reset();
    if (!bonusTaken_) show(addRoot, true);
}

// Drains the ring in step with the time: after 2.5 of 10 seconds it is filled to 0.75. The length
// must be above zero, as it is the divisor. A tap does not stop the routine, which then merely
// hides an offer already hidden.
eng::Routine settlement::OfferCountdown(float seconds) {
    float t = 0;
    while (t <= seconds) {
        co_await eng::nextFrame();
        t += eng::Time::deltaTime();
        if (auto* ring = addRunImage.get()) ring->setFillAmount((seconds - t) / seconds);
    }
    show(addRoot, false);
}

// Puts out all stars and hides the three buttons, then lets StarRoutine bring them back. A win
// lights the count stored for the level, held between 0 and the number of stars present; a loss
// lights none.
void settlement::SetStars() {
    const dataBase* db = dataBase::m_this.get();
    const int best = db ? db->GetStarsLightAlliance(db->GetLastLevel()) : 0;
    for (auto& s : stars) {
        if (s && s->transform().childCount() > 0) s->transform().child(0)->owner()->setActive(false);
    }
    show(nextLevel, false);
    show(restart, false);
    show(backHome, false);
    startRoutine(StarRoutine(m_isWin ? std::clamp(best, 0, static_cast<int>(stars.size())) : 0));
}

// Lights the first n stars one by one, then shows the buttons and starts the music. Three stars
// take 3 x 0.5 + 0.2 = 1.7 seconds until the buttons appear, a loss only 0.2.
eng::Routine settlement::StarRoutine(int n) {
    for (int i = 0; i < n; ++i) {
        auto& s = stars[static_cast<size_t>(i)];
        if (s && s->transform().childCount() > 0) s->transform().child(0)->owner()->setActive(true);
        co_await eng::waitSeconds(kStarSeconds);
    }
    co_await eng::waitSeconds(kButtonsDelay);
    show(nextLevel, LevelResult::NextLevelUnlocked());
    show(restart, true);
    show(backHome, true);
    if (auto* music = bgmusicM::instance.get()) {
        if (m_isWin)
            music->PlayWinSource();
        else
            music->PlayLoseSource();
    }
}

void settlement::addClick() {
    if (bonusTaken_) return;
    // Set before the video is requested so that a double tap asks for one video only. It stays set
    // until the next enter.
    bonusTaken_ = true;
    show(addRoot, false);
    eng::Ref<settlement> self(this);
    AdsManager::Instance().ShowRewardedVideo(ad_place::settlement, [self] {
        if (auto* s = self.get()) s->AftetAdsGold();
    });
}

// For a win with 100 gold this gives 400, which with the 100 already granted makes the 500 shown.
// For a loss showing 30 it gives 150.
int settlement::bonusGrant() const {
    // A win already granted the level's gold: the video adds four times it. A
    // loss granted nothing: the video grants the whole five times the figure.
    return m_isWin ? (kBonusFactor - 1) * rewardGold : kBonusFactor * shownGold_;
}

void settlement::AftetAdsGold() {
    // The target and the grant both read shownGold_, so they must be worked out before the
    // count-up starts to change it. The gold is booked at once in full; only the label takes its
    // time.
    const int target = kBonusFactor * shownGold_;
    if (auto* db = dataBase::m_this.get()) db->gainGold(bonusGrant());
    if (isActiveAndEnabled()) {
        startRoutine(GoldCountUp(target));
    } else {
        setRewardText(target);
    }
}

// Raises the figure by 10 each frame, so 100 to 500 takes 40 frames. The last step is cut to land
// exactly on the target.
eng::Routine settlement::GoldCountUp(int target) {
    while (shownGold_ < target) {
        shownGold_ = std::min(target, shownGold_ + kCountStep);
        if (auto* t = rewardText.get()) t->setText(std::to_string(shownGold_));
        co_await eng::nextFrame();
    }
}

// The shared way out for restart and next level. Clearing the revive mark lets the coming battle
// make its own offer, and the old enemies are removed before that battle starts.
void settlement::leave() {
    stopAllRoutines();
    if (auto* r = Revive::instance.get(); r && r->GetReviveState()) r->SetReviveState(false);
    if (auto* battle = battleM::instance.get()) battle->ClearEnemy();
    gameObject()->setActive(false);
}

void settlement::click0() {
    gameObject()->setActive(false);
    backToHome();
}

// Does not hide this screen; click0 does that first.
void settlement::backToHome() {
    if (auto* r = Revive::instance.get(); r && r->GetReviveState()) r->SetReviveState(false);
    stopAllRoutines();
    if (LastDataManager::gameMode == GameMode::CLIMB) {
        if (ClimbRules* rules = climbRules()) rules->clearEnemies();
    } else if (auto* battle = battleM::instance.get()) {
        battle->ClearEnemy();
    }
    // Undoes the overlay mode that enter switched the canvas to.
    if (auto* c = m_canvas.get()) c->setRenderMode(eng::RenderMode::ScreenSpaceCamera);
    if (auto* battle = battleM::instance.get()) battle->leaveMap();
    BattleFlow::enterHome();
    if (battleUI* hud = battleUI::instance.get()) hud->gameObject()->setActive(false);
}

// Starts again without moving the level on, which is what sets it apart from nextLevelClick.
void settlement::reStartClick() {
    leave();
    BattleFlow::startGame();
}

void settlement::nextLevelClick() {
    // Checked before leave, so a refused click keeps the screen and its running routines as they
    // are.
    if (!LevelResult::NextLevelUnlocked()) {
        eng::log::warning("settlement: the next level is locked; staying on this one");
        return;
    }
    leave();
    // The level must move on before startGame, which is given no level of its own.
    LevelResult::AddOneLevel();
    BattleFlow::startGame();
}

void settlement::inspect(eng::Inspector& in) {
    in("rewardGold", rewardGold);
    in("adsCounter", adsCounter);
    in.readOnly("m_isWin", m_isWin);
    in.readOnly("shownGold", shownGold_);
    in.readOnly("bonusTaken", bonusTaken_);
}

}  // namespace game
