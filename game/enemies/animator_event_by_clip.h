#pragma once
// On the object that carries an enemy's animator: the clips' events land here
// and are passed to the enemy on the parent ("ShootEnd": one shot if the
// magazine has a bullet; "ReloadEnd": the reload is over).
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace kit {
class FPSPlayer;
}

namespace game {

class Enemy;
class NPCAttack;

class AnimatorEventByClip : public eng::Component {
    VS_COMPONENT(AnimatorEventByClip)
  public:
    eng::Ref<NPCAttack> npcAttack;
    eng::Ref<kit::FPSPlayer> playerScr;
    eng::Ref<Enemy> enemyScr;

    void ShootEnd();
    void ReloadEnd();

    void onStart() override;

  private:
    void findParts();
};

}  // namespace game
