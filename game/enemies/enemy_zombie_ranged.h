#pragma once
// The ranged zombie: a zombie that keeps its distance and throws missiles in
// an arc from its hand once the player is within 15 units. Its FIRE (which
// the close check or a hit may put it in) throws like FIREMOVE.
#include "game/enemies/enemy_zombie.h"

namespace game {

class EnemyZombieRanged : public EnemyZombie {
    VS_COMPONENT(EnemyZombieRanged)
  public:
    void Init() override;
    void FireState() override { throwAtPlayer(); }
    void FireMoveState() override { throwAtPlayer(); }

  protected:
    EnemyState engageState() const override;
    EnemyState closeState() const override { return EnemyState::FIREMOVE; }
    float closeDistance() const override { return toAttackRangedDis; }
    void onChargeEntry() override {}

  private:
    // Stands and throws while the player is seen within range; chases otherwise.
    void throwAtPlayer();
};

}  // namespace game
