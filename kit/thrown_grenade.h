#pragma once
// A thrown grenade: a rigid body that bounces about and, fuseTime seconds
// after it was thrown (enabled), blows up. The blast looks for colliders in
// `radius` on blastMask; each one in sight of the centre (nothing solid in
// between) takes explosionDamage scaled down linearly with the distance, and
// rigid bodies are pushed away. The game's blast rules replace the kit's
// through hooks().blast.
#include <functional>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "kit/kit_layers.h"

namespace eng {
class SceneObject;
}

namespace kit {

class WeaponEffects;

class ThrownGrenade : public eng::Component {
    VS_COMPONENT(ThrownGrenade)
  public:
    struct Hooks {
        // The game's blast; true when it dealt with it (the kit's own blast is skipped).
        std::function<bool(ThrownGrenade&)> blast;
        // Damage the player takes from a kit blast of `damage` at the player (default: all of it).
        std::function<float(ThrownGrenade&, float damage)> playerDamage;
    };
    static Hooks& hooks();

    float fuseTime = 3.0f;
    float explosionDamage = 200.0f;  // at the centre
    float radius = 7.0f;
    float blastForce = 15.0f;  // push per unit of mass
    int blastMask = layers::kBlastMask;
    bool detonated = false;
    eng::AudioClipPtr explosionSnd, bounceSnd;

    eng::Ref<eng::SceneObject> thrower;  // the player who threw it (its blast still hurts them)
    eng::Ref<WeaponEffects> WeaponEffectsComponent;

    // Blows up now (the fuse does this by itself).
    void Detonate();
    // Seconds since the grenade was thrown.
    float age() const;

    void onEnable() override;
    void onFrame() override;
    void onContactEnter(const eng::Collision& c) override;
    void inspect(eng::Inspector& in) override;

  private:
    void blast();
    float startTime_ = 0;
    float lastBounce_ = -1;
};

}  // namespace kit
