#pragma once
// Links the boss's clips back to its logic: each of "ShootEnd" (standing
// fire), "ShootLeft" and "ShootRight" (strafing) fires one shot.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class EnemyBoss;
class NPCAttack;

class AnimatorEventByBoss : public eng::Component {
    VS_COMPONENT(AnimatorEventByBoss)
  public:
    eng::Ref<NPCAttack> npcAttack;
    eng::Ref<EnemyBoss> bossScr;

    void ShootEnd();
    void ShootLeft();
    void ShootRight();

    void onStart() override;
    void onCloned(const eng::CloneMap& map) override;

  private:
    void fire();
};

}  // namespace game
