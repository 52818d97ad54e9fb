#pragma once
// The player's body: hit points, damage, healing, death, bullet time and
// the references the other kit parts reach the player through.
//
// The game adds its own rules (defence, the HUD health display and heart
// effect, vibration, handing a death to the battle) through hooks(), filled
// once at start-up; every hook gets the player it is called for.
#include <any>
#include <array>
#include <functional>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class AudioSource;
class Transform;
}  // namespace eng

namespace kit {

class CameraControl;
class FPSRigidBodyWalker;
class InputControl;
class PlayerWeapons;
class SmoothMouseLook;
class WeaponBehavior;

// A hit the player took: the damage and, when it had one, where the attacker stood.
struct PlayerHurt {
    float damage = 0;
    bool hasSource = false;
    eng::Vector3 source;
    bool melee = false;
};

class FPSPlayer : public eng::Component {
    VS_COMPONENT(FPSPlayer)
  public:
    struct Hooks {
        // First frame of the player (the HUD shows the hit points).
        std::function<void(FPSPlayer&)> onStart;
        // Returns the damage to take (defence); called only when not invulnerable.
        std::function<float(FPSPlayer&, float damage)> adjustDamage;
        // A hit about to be taken: hit points before it and the damage.
        std::function<void(FPSPlayer&, float hitPointsBefore, float damage)> onDamaged;
        // Hit points or their maximum changed (damage, healing).
        std::function<void(FPSPlayer&)> onHitPointsChanged;
        // The player died (called once per death, after the kit's own steps).
        std::function<void(FPSPlayer&)> onDie;
    };
    static Hooks& hooks();

    // Raised after every hit that took hit points (the HUD shows where it came from).
    eng::Event<const PlayerHurt&> onHurt;

    float hitPoints = 100;
    float maximumHitPoints = 100;
    bool invulnerable = false;
    bool showHpUnderZero = false;  // keep a negative count instead of clamping it to 0
    float timeLastDamaged = -1;    // game time of the last hit taken
    bool bulletTimeActive = false;
    float bulletTimeScale = 0.4f;  // time scale while bullet time runs (1: no slow motion)
    bool restarting = false;       // the map is restarting (inputs other than the look are ignored)
    bool zoomed = false;           // the current weapon is aimed down its sights
    bool dead = false;

    eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
    eng::Ref<WeaponBehavior> WeaponBehaviorComponent;  // the weapon in hand
    eng::Ref<CameraControl> CameraControlComponent;
    eng::Ref<SmoothMouseLook> MouseLookComponent;
    eng::Ref<InputControl> InputComponent;
    eng::Ref<eng::AudioSource> aSource;
    eng::AudioClipPtr painSnd, dieSnd;

    // Takes `damage` from `attacker` (may be null). Dies when the hit points fall below 1.
    void ApplyDamage(float damage, eng::Transform* attacker = nullptr, bool isMeleeAttack = false);
    // Adds addHitPoints and addMaxHitPoints first; unless that leaves the
    // player below 1 hit point, adds healAmt capped at the maximum.
    void HealPlayer(float healAmt, bool isHungryThirsty = false, float addHitPoints = 0,
                    float addMaxHitPoints = 0);
    // Death: bullet time off, the death sound, sprint cancelled, the weapon
    // dropped, then hooks().onDie. Also callable by name ("Die").
    void Die();
    // Sets bulletTimeActive for `duration` real seconds (does nothing while it is already set).
    eng::Routine ActivateBulletTime(float duration);
    // Stops the player on a won battle: no movement input, sprint cancelled.
    void seccess();
    // Damage as three loosely typed values: damage (float), attacker (eng::Transform*), melee (bool).
    using DamageArray = std::array<std::any, 3>;
    void ApplyDamageEmerald(const DamageArray& damageArray);

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onDisable() override;
    void inspect(eng::Inspector& in) override;

  private:
    void notifyHitPoints();
    void findParts();
    bool slowMotionApplied_ = false;
    bool prevBulletTimePress_ = false;
};

}  // namespace kit
