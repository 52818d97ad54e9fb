#pragma once
// A thrown grenade: its fuse detonates the ExplosiveObject beside it
// fuseTimeAmt seconds after each throw (enable), once. The blast damage is
// the template's plus the Climb run's extra grenade damage. While flying it
// is on the "Gun" layer, and from 0.5 s after the throw on "Ignore Raycast".
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace kit {
class WeaponBehavior;
}

namespace game {

class ExplosiveObject;

class GrenadeObject : public eng::Component {
    VS_COMPONENT(GrenadeObject)
  public:
    float fuseTimeAmt = 3;
    float startTime = 0;
    eng::Ref<ExplosiveObject> ExplosiveObjectComponent;
    eng::Ref<kit::WeaponBehavior> WeaponBehaviorComponent;  // not used
    float damageBase = 0;
    bool bFirst = false;
    eng::AudioClipPtr bounceSnd;  // a clink per bounce

    // The Climb run's extra grenade damage (0 outside a run).
    static float grenadeAddDamage();

    void onStart() override;
    void onEnable() override;
    void onFrame() override;
    void onContactEnter(const eng::Collision& c) override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    eng::Routine IgnoreRaycastLater();
    bool fused_ = false;  // this throw's fuse has fired
    float lastBounce_ = -1;
};

}  // namespace game
