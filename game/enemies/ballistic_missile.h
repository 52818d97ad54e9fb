#pragma once
// What a thrown missile and a rocket share: the launch point and target they
// are handed by the pools, the thrower, the arc planned when they are enabled
// and flown in the physics step (so they hold still while the game is paused
// and keep their pace at any frame rate), and the player they may hit.
#include "engine/core/component.h"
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

class BallisticMissile : public eng::Component {
  public:
    float ShotSpeed = 10;  // straight-line speed that fixes the flight time
    eng::Ref<eng::SceneObject> pointA, pointB;  // launch point and target
    BallisticFlight flight;                     // time, g, speed, Gravity, dTime
    eng::Ref<kit::FPSPlayer> fps;
    eng::Ref<kit::WeaponEffects> WeaponEffectsComponent;
    eng::Ref<EnemyBase> eScr;  // the thrower (damage range)
    bool bFirst = false;       // when set, Init is ignored

    // Called by the pools before the projectile is enabled.
    void Init(eng::Transform* pointStart, eng::Transform* pointTo, EnemyBase* eb);
    bool flying() const { return flying_; }

    void onFixedStep() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  protected:
    // Plans the arc from the launch point to the target's position now; false
    // (and no flight) when either is missing.
    bool launch();
    // One draw of the thrower's damage range (0 once the thrower is gone).
    float drawDamage() const;
    // The player behind a collider it touched.
    kit::FPSPlayer* playerOf(eng::SceneObject* touched) const;
    bool flying_ = false;
};

}  // namespace game
