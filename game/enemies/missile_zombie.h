#pragma once
// A ranged zombie's thrown missile: flies a ballistic arc to where the player
// stood at the throw, hurts the player it touches, ends on the ground, and
// goes back to the pool it came from (or is destroyed without pools) on
// impact or after its lifetime.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/enemies/ballistic_flight.h"

namespace eng {
class Transform;
}
namespace kit {
class FPSPlayer;
class WeaponEffects;
}  // namespace kit

namespace game {

class EnemyBase;

class MissileZombie : public eng::Component {
    VS_COMPONENT(MissileZombie)
  public:
    float destoryTime = 10;  // lifetime in seconds
    float ShotSpeed = 10;
    eng::Ref<eng::SceneObject> pointA, pointB;  // launch point and target
    BallisticFlight flight;                     // time, g, speed, Gravity, dTime
    eng::Ref<kit::FPSPlayer> fps;
    eng::Ref<kit::WeaponEffects> WeaponEffectsComponent;
    eng::Ref<EnemyBase> eScr;  // the thrower (damage range)
    bool bFirst = false;       // when set, Init is ignored
    float timeCount = 0;       // time alive since enabled
    // The pool it returns to ("MissileZombie" or the second missile pool).
    std::string poolName = "MissileZombie";

    void Init(eng::Transform* pointStart, eng::Transform* pointTo, EnemyBase* eb);
    // Back to its pool (destroyed without a pool manager).
    void Recycle();

    void onEnable() override;
    void onFixedStep() override;
    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    bool flying_ = false;
    bool done_ = false;  // hit or expired: waits to be recycled
};

}  // namespace game
