#pragma once
// Auto fire: while the auto-fire switch is on, holds the fire flags of the
// input record whenever the current weapon's aim ray would hit an enemy or an
// explosive, so the player never has to press fire. Semi-automatic weapons
// are pulsed once every waitTime seconds. It lets go while the game is
// paused, the player is dead or the Climb addition choice is open.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace kit {
class PlayerWeapons;
class WeaponBehavior;
}  // namespace kit

namespace game {

class AutoMaticFire : public eng::Component {
    VS_COMPONENT(AutoMaticFire)
public:
    static inline eng::Ref<AutoMaticFire> instance;

    eng::Ref<kit::WeaponBehavior> wb;
    eng::Ref<kit::PlayerWeapons> playerWeapons;
    float deltaTime = 0;
    float waitTime = 0.3f;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

    // The current weapon's aim test (WeaponBehavior::aimsAtTarget).
    bool bShoot();
};

}  // namespace game
