#pragma once
// The revive offer after the player's death: a five-second countdown and the
// extra lives left. Accepting (once; a second tap does nothing) spends one
// extra life, brings the player back with full health, restarts the level
// timer and lets the battle go on where it stopped, including refills that
// were dropped while the player was dead and a win reached meanwhile. Letting
// the countdown run out ends the battle as a loss. The offer is made at most
// once per battle: the revive mark stays set until the results screen is left.
//
// The component sits on the panel's root ("Revive"), which it hides when
// created; its children, by name: "buttonRevive", "textCount", "textLifeNum".
// The restore runs on a ReviveRestorer beside the panel (on the parent), so
// hiding the panel never cancels it halfway.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/battle/battle_stats.h"

namespace eng {
class Button;
class SceneObject;
class Text;
}  // namespace eng

namespace kit {
class FPSPlayer;
}

namespace game {

class ReviveRestorer;

class Revive : public eng::Component {
    VS_COMPONENT(Revive)
  public:
    static inline eng::Ref<Revive> instance;
    static constexpr const char* kCoinPath = "Prefab/Scene/CoinRot";
    static constexpr float kRestoreDelay = 1.0f;
    static constexpr float kReviveHitPoints = 1000.0f;

    eng::Ref<eng::SceneObject> root;
    eng::Ref<eng::Button> buttonRevive;
    eng::Ref<eng::Text> textCount;
    eng::Ref<eng::Text> textLifeNum;
    eng::Ref<eng::Text> textReason;  // optional child "Reason"
    float countdownTime = 5;
    bool bShowCoinAni = false;
    float countTime = 0;
    float deltaTime = 0;
    bool bCount = false;
    bool bRevive = false;
    eng::Ref<kit::FPSPlayer> fpsPlayer;
    std::int32_t lastKilledCount = 0;
    std::int32_t lastHeadShoot = 0;
    eng::Ref<eng::SceneObject> coinPrefab;
    eng::Ref<eng::SceneObject> coinItem;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

    // Opens the offer, saying how the battle was lost ("Reason").
    void Enter(LossCause cause = LossCause::Killed);
    bool GetReviveState() const { return bRevive; }
    void SetReviveState(bool state) { bRevive = state; }
    static bool HasExtraLife();
    void ToAds();
    void ReviveFail();
    void Leave();
    void AdsToRevive();
    void PlayCoinAni();
    void CoinToRevive();
    // True from an accepted tap until the next offer.
    bool accepted() const { return accepted_; }

    // The restore itself (runs on the restorer; ends quietly if the offer is gone).
    static eng::Routine Restore(eng::Ref<Revive> self);
    // Seconds the coin animation plays when the coin has no end callback of its own.
    static constexpr float kCoinSeconds = 1.5f;

  private:
    void stopCountdown();
    void showCount(int seconds);
    ReviveRestorer* restorer();
    static eng::Routine CoinFallback(eng::Ref<Revive> self);
    bool accepted_ = false;
};

}  // namespace game
