#pragma once
// One weapon of the player (a gun, a melee weapon, the unarmed hands or the
// offhand grenade). While its object is active it reads the input record:
//   - fire (fireHold / firePress): automatic weapons shoot every fireRate
//     seconds while the button is held, semi-automatic ones once per press;
//     each shot spends a round of the clip and casts projectileCount rays
//     from the main camera along weaponLookDirection (with spread) up to
//     range through bulletMask; the first collider hit gets HitObject;
//   - reload (reloadPress, or an empty clip with rounds in reserve): moves
//     min(bulletsToReload, ammo, free room in the clip) rounds every
//     reloadTime, repeating shell by shell when bulletsToReload is smaller
//     than the clip;
//   - aim (zoomHold): the main camera's field of view eases toward zoomFOV;
//   - melee (meleeSwingDelay > 0: the knife) swings instead of shooting;
//     meleePress bashes with any other weapon for offhandMeleeDamage.
// A game time scale of 0 stops all of it.
#include <functional>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"
#include "kit/kit_layers.h"

namespace eng {
class Animator;
class AudioSource;
class SceneObject;
}  // namespace eng

namespace kit {

class FPSPlayer;
class InputControl;
class PlayerWeapons;

class WeaponBehavior : public eng::Component {
    VS_COMPONENT(WeaponBehavior)
  public:
    struct Hooks {
        // The game's damage rules for a hit of the player's (damageAmt holds the kit's value and may be
        // changed).
        std::function<void(WeaponBehavior&, const eng::RaycastHit&)> adjustDamage;
        // Hands a hit to the game's receivers; true when it did (the kit's own
        // DamageReceiver dispatch is then skipped).
        std::function<bool(WeaponBehavior&, const eng::RaycastHit&, const eng::Vector3& direction)>
            dispatchHit;
        // Replaces the kit's answer of HitObjectEnemy.
        std::function<bool(const WeaponBehavior&, const eng::RaycastHit&, const eng::Vector3& direction,
                           bool isSecondCast)>
            hitObjectEnemy;
        // Every frame of the weapon in hand, after the kit's update (the ammunition counter).
        std::function<void(WeaponBehavior&)> onActiveFrame;
        // After every shot or swing.
        std::function<void(WeaponBehavior&)> onShot;
    };
    static Hooks& hooks();

    // Carrying.
    bool haveWeapon = false;
    bool cycleSelect = true;  // takes part in weapon cycling (and the game's upgrades)
    bool unarmed = false;     // the empty hands

    // Ammunition.
    int ammo = 0;         // reserve rounds
    int bulletsLeft = 0;  // rounds in the clip
    int bulletsPerClip = 30;
    int bulletsToReload = 30;  // rounds loaded per reload cycle
    int maxAmmo = 180;
    int preMaxAmmo = 0;       // maxAmmo before any upgrade (0 until first needed)
    bool doReload = true;     // the weapon reloads at all (melee and hands do not)
    float reloadTime = 2.2f;  // seconds per reload cycle
    bool reloading = false;

    // Firing.
    float fireRate = 0.1f;  // seconds between shots (or swings)
    bool semiAuto = false;
    int projectileCount = 1;  // rays per shot (shotgun pellets)
    float damage = 20;
    float offhandMeleeDamage = 30;
    float damageAmt = 0;  // damage of the hit being dealt
    float force = 2.0f;   // push on a rigid body hit
    float range = 150;
    int bulletMask = layers::kBulletMask;
    float shotSpread = 1.5f;        // degrees (cone half angle) from the hip
    float zoomSpreadFactor = 0.3f;  // share of the spread while aimed
    float moveSpreadFactor = 1.6f;  // spread grows while walking
    float spreadBloom = 0.25f;      // degrees added per shot of a burst (eases back)
    float maxBloom = 3.0f;
    float recoilAmount = 0.8f;  // degrees the view climbs per shot
    float recoilSide = 0.25f;   // random sideways degrees per shot
    float kickBack = 0.04f;     // metres the model jumps back per shot
    bool bCritical = false;     // the last hit was a critical hit (game rules)
    bool meleeActive = false;   // an offhand melee bash is under way
    float meleeSwingDelay = 0;  // > 0: a melee weapon; seconds from swing to hit
    float meleeRange = 2.2f;

    // Aiming.
    float zoomFOV = 0;                          // field of view while aimed (0: the weapon does not aim)
    bool hideWhileZoomed = false;               // scoped: the model hides once aimed
    eng::Vector3 weaponLookDirection{0, 0, 1};  // where the weapon points (the main camera's forward)
    eng::Vector3 hipPosition{0.16f, -0.17f, 0.32f};
    eng::Vector3 aimPosition{0.0f, -0.105f, 0.22f};
    eng::Vector3 hipEuler;
    float swayAmount = 0.01f;  // metres of lag per unit of look input

    // Grenades: the template thrown (an offhand grenade does not fire).
    eng::Ref<eng::SceneObject> projectile;
    int projectilePoolIndex = 0;  // non-zero: thrown copies are reused through ObjectPool under it
    float throwSpeed = 17.0f;

    // Sounds and visuals.
    eng::AudioClipPtr fireSnd, reloadSnd, reloadSecondSnd, emptySnd, drawSnd;
    float fireFxRandPitch = 0.94f;                    // lowest random pitch of a shot
    eng::Ref<eng::AudioSource> aSource;               // shots
    eng::Ref<eng::AudioSource> otherfx;               // reload and handling sounds
    eng::Ref<eng::Animator> WeaponAnimatorComponent;  // triggers "Fire" and "Reload"
    eng::Ref<eng::SceneObject> muzzleFlash;
    eng::Ref<eng::SceneObject> model;  // the visible model (hidden while a scoped weapon is aimed)
    float muzzleFlashTime = 0.05f;

    eng::Ref<FPSPlayer> FPSPlayerComponent;
    eng::Ref<PlayerWeapons> PlayerWeaponsComponent;

    // Set by the weapon manager while switching: 0 raised ... 1 lowered out of view.
    float switchLower = 0;
    int shotsFired = 0;  // shots (or swings) since the weapon was made

    bool isMelee() const { return meleeSwingDelay > 0; }
    bool isGrenade() const { return static_cast<bool>(projectile); }
    bool zoomed() const { return zoomed_; }
    // Seconds between shots actually used (fireRate, made safe).
    float interval() const;

    // The kit's hit step: damageAmt, the game's rules, the dispatch, a push and the impact effect.
    void HitObject(const eng::RaycastHit& hit, const eng::Vector3& direction);
    // Whether the hit is on something worth shooting (auto fire): an enemy or an explosive.
    bool HitObjectEnemy(const eng::RaycastHit& hit, const eng::Vector3& direction, bool isSecondCast) const;
    // The aim test: the weapon's unspread ray (from the aim, along weaponLookDirection,
    // as far as it shoots) is on something worth shooting (HitObjectEnemy).
    bool aimsAtTarget() const;
    // Starts a reload when one can start; false otherwise.
    bool Reload();
    // Stops a reload under way (rounds already moved stay).
    void cancelReload();
    // Animation event helpers: the "Fire" trigger when not aimed; the second reload sound; skins (nothing).
    void setFireStart();
    void playReloadSecondSound();
    void UpdateWeaponSkin() {}

    // Where shots start and the main camera's transform (the weapon's own without a camera).
    eng::Transform& aimTransform() const;

    void onCreate() override;
    void onCloned(const eng::CloneMap& map) override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onLateFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    InputControl* input() const;
    bool pullTrigger();
    void fireRays();
    eng::Vector3 spreadDirection(float degrees) const;
    float currentSpread() const;
    void setZoom(bool z);
    void playShotSound();
    void trigger(const char* name);
    void castMelee(float reach);
    eng::Routine ReloadRoutine();
    eng::Routine SwingRoutine();
    eng::Routine OffhandMeleeRoutine();

    float sinceShot_ = 1e9f;
    bool prevFire_ = true;
    bool prevMelee_ = true;
    bool emptyClicked_ = false;
    bool swinging_ = false;
    bool zoomed_ = false;
    float aimBlend_ = 0;
    float bloom_ = 0;
    float kick_ = 0;
    float flashTimer_ = 0;
    eng::Vector2 sway_;
    eng::RoutineHandle reloadRoutine_;
    bool warnedRate_ = false;
};

}  // namespace kit
