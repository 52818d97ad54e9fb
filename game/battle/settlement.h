#pragma once
// The results screen of a Normal level: the win or loss banner, kills and
// head shots, the gold, the level's stars, a rewarded video that makes the
// gold five times what the label shows, an interstitial on the 1st, 12th,
// 23rd... results screen, the reward gun's bar, and the three ways on (home,
// restart, next level).
//
// Children, by name: "win", "lose", "StatisticsNum/KillNum",
// "StatisticsNum/HeadShootNum", "StatisticsNum/GoldNum", "backHome",
// "nextLevel", "restart", "addRoot" (the offer) with "addRoot/addButton" and
// "addRoot/addRunImage" (its countdown ring), and "stars/0" ... "stars/2"
// (child 0 of each is the lit star).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/battle/battle_stats.h"
#include "game/services/ad_event.h"

namespace eng {
class Button;
class Canvas;
class Image;
class SceneObject;
class Text;
}  // namespace eng

namespace game {

class settlement : public eng::Component {
    VS_COMPONENT(settlement)
  public:
    static inline eng::Ref<settlement> m_this;

    static constexpr int AdsInterval = 10;
    static constexpr float kOfferSeconds = 10.0f;
    static constexpr float kStarSeconds = 0.5f;
    static constexpr float kButtonsDelay = 0.2f;
    static constexpr int kCountStep = 10;
    static constexpr int kBonusFactor = 5;

    eng::Ref<eng::Canvas> m_canvas;
    eng::Ref<eng::SceneObject> winRoot, loseRoot;
    eng::Ref<eng::Text> killText, HeadShootText, rewardText;
    eng::Ref<eng::Text> loseHint;  // under the defeat banner: how the battle was lost
    eng::Ref<eng::Button> backHome, nextLevel, restart;
    eng::Ref<eng::SceneObject> addRoot;
    eng::Ref<eng::Image> addRunImage;
    eng::Ref<eng::Button> addButton;
    std::int32_t rewardGold = 0;
    std::vector<eng::Ref<eng::SceneObject>> stars;
    std::int32_t adsCounter = 0;
    bool m_isWin = false;

    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

    // Opens the screen on the battle's books: the banner, "killed/total", the
    // head shots and the gold figure (on a win also the gold the video multiplies).
    void enter(const BattleStats& stats);
    void click0();
    void backToHome();
    void reStartClick();
    void nextLevelClick();
    void addClick();
    void AftetAdsGold();
    void OnRewardedVideoLoaded(const std::string& adUnitId);

    // How a loss came ("Time ran out", "You were killed"; "" for none), as the
    // results and the revive offer say it.
    static const char* lossReason(LossCause cause);
    // The defeat banner's line for a loss.
    static std::string loseHintText(LossCause cause);

    int shownGold() const { return shownGold_; }
    // Gold the rewarded video grants on top of what this result granted.
    int bonusGrant() const;

  private:
    void setRewardText(int gold);
    void SetStars();
    void hideAll();
    void leave();
    eng::Routine StarRoutine(int n);
    eng::Routine OfferCountdown(float seconds);
    eng::Routine GoldCountUp(int target);

    int shownGold_ = 0;
    bool bonusTaken_ = false;
    AdSubscription rewardedReady_;
};

}  // namespace game
