#pragma once
// The game's rules for the player's body (filled into the kit's player
// hooks once at start-up): Climb defence, the health bar's hit effect and
// number, vibration by the player's setting, and handing a death to the
// battle of the current mode. DieCollider is a kill volume.
#include "engine/core/component.h"

namespace game {

// Fills kit::FPSPlayer::hooks() (replacing what was there).
void installPlayerDamageRules();
// The damage left after the Climb defence addition.
float defendedDamage(float damage, float defencePercentage);
// Hit points as the health bar shows them (rounded half to even).
int shownHitPoints(float hitPoints);

class DieCollider : public eng::Component {
    VS_COMPONENT(DieCollider)
  public:
    void onContactEnter(const eng::Collision& c) override;
    void onTriggerEnter(eng::Collider& other) override;

  private:
    void touch(eng::SceneObject* o);
};

}  // namespace game
