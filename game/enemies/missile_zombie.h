#pragma once
// A ranged zombie's thrown missile: flies its arc to where the player stood
// at the throw, hurts the player it touches, ends on the ground, and goes
// back to the pool it came from (or is destroyed without pools) on impact or
// after its lifetime.
#include <string>

#include "game/enemies/ballistic_missile.h"

namespace game {

class MissileZombie : public BallisticMissile {
    VS_COMPONENT(MissileZombie)
  public:
    float destoryTime = 10;  // lifetime in seconds
    float timeCount = 0;     // time alive since enabled
    // The pool it returns to ("MissileZombie" or the second missile pool).
    std::string poolName = "MissileZombie";

    // Back to its pool (destroyed without a pool manager).
    void Recycle();

    void onEnable() override;
    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;
    void inspect(eng::Inspector& in) override;
};

}  // namespace game
