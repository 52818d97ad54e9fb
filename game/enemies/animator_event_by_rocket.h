#pragma once
// Links the rocket soldier's clips back to its logic: the launch, taken from
// the "Rocket" pool while the launcher has a rocket, and the end of a reload.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace kit {
class FPSPlayer;
}

namespace game {

class EnemyRocket;
class NPCAttack;

class AnimatorEventByRocket : public eng::Component {
    VS_COMPONENT(AnimatorEventByRocket)
  public:
    eng::Ref<NPCAttack> npcAttack;
    eng::Ref<kit::FPSPlayer> playerScr;
    eng::Ref<EnemyRocket> enemyScr;

    void ShootRocket();
    void ReloadEnd();

    void onStart() override;
    void onCloned(const eng::CloneMap& map) override;

  private:
    void findParts();
};

}  // namespace game
