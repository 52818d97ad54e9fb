#pragma once
// On the patrol soldier's animated child: its clips' events land here.
// "shootEnd" fires one shot (counted off the soldier's magazine) and every
// twelfth shot, with the defaults, is a sure hit on the player; "reloadEnd"
// ends the reload.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace kit {
class FPSPlayer;
}

namespace game {

class NPCAttack;
class enemyAI;

class eAnimEvent : public eng::Component {
    VS_COMPONENT(eAnimEvent)
  public:
    eng::Ref<NPCAttack> npcAttack;
    eng::Ref<kit::FPSPlayer> m_FPSPlayer;
    eng::Ref<enemyAI> m_enemyAi;
    float fuzhuCount = 8;   // assist counter
    float mingzhonglv = 8;  // assist step per shot

    void shootEnd();
    void reloadEnd();

    void onStart() override;
    void inspect(eng::Inspector& in) override;

  private:
    void findParts();
};

}  // namespace game
