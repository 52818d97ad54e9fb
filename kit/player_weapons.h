#pragma once
// The player's weapon manager: forty weapon slots (weaponOrder), the weapon
// in hand (currentWeapon), the selection routine that lowers the weapon in
// hand and raises the next, and the offhand grenade throw.
//
// The throw runs while InputControl.grenadeHold is held: the weapon in hand
// goes down, the grenade comes up and its pin is pulled (pullGrenadeState),
// and once the button is let go (and the pin is out) the grenade is thrown.
// When the throw is over (grenadeThrownState) the manager raises the weapon
// held before (prevWepToGrenIndex), calls hooks().onGrenadeThrown once (the
// game lowers its grenade stock there) and clears the three throw states.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class SceneObject;
}

namespace kit {

class FPSPlayer;
class InputControl;
class WeaponBehavior;
class WeaponEffects;

class PlayerWeapons : public eng::Component {
    VS_COMPONENT(PlayerWeapons)
  public:
    struct Hooks {
        // selectWeapon(index): the game's steps before the selection routine starts.
        std::function<void(PlayerWeapons&, int index)> onSelectWeapon;
        // May a grenade throw start now (the game's grenade stock)? Default: the grenade is carried.
        std::function<bool(PlayerWeapons&)> canThrowGrenade;
        // A grenade throw is over (called once per throw).
        std::function<void(PlayerWeapons&)> onGrenadeThrown;
        // Every frame, after the kit's update.
        std::function<void(PlayerWeapons&)> onFrame;
    };
    static Hooks& hooks();

    static constexpr int kSlotCount = 40;
    // The live manager (set when it is created, cleared when it goes).
    static eng::Ref<PlayerWeapons> m_this;

    std::vector<eng::Ref<eng::SceneObject>> weaponOrder;  // kSlotCount slots, each a weapon or empty
    std::vector<eng::Ref<WeaponBehavior>>
        weaponBehaviors;  // the behaviours of the filled slots, in slot order
    int currentWeapon = 0;
    int prevWepToGrenIndex = 0;
    int grenadeWeapon = 4;  // slot of the offhand grenade
    int firstWeapon = 24;   // slot in hand when the manager starts
    int unarmedWeapon = 0;  // slot of the empty hands (holster)
    bool pullGrenadeState = false;
    bool grenadeThrownState = false;
    bool offhandThrowActive = false;
    bool deadDropped = false;  // the weapon was dropped when the player died

    float lowerTime = 0.2f;  // seconds to take a weapon out of view
    float raiseTime = 0.25f;
    float pullTime = 0.35f;    // seconds the pin takes
    float throwTime = 0.3f;    // seconds from the throw until the weapon comes back
    float maxCookTime = 2.0f;  // a grenade held this long is thrown anyway

    eng::Ref<eng::SceneObject> cameraObj;  // the main camera: shots and throws start there
    eng::Ref<FPSPlayer> FPSPlayerComponent;
    eng::Ref<WeaponEffects> WeaponEffectsComponent;

    // Fills weaponOrder with `slots` (kSlotCount entries, nulls for empty
    // slots) and rebuilds weaponBehaviors.
    void setWeaponOrder(const std::vector<eng::SceneObject*>& slots);
    // Rebuilds weaponBehaviors from weaponOrder (after slots were changed by hand).
    void collectWeapons();
    // The behaviour in a slot (null for an empty or out-of-range slot).
    WeaponBehavior* behaviorAt(int slot) const;
    // The weapon in hand (null while none is out).
    WeaponBehavior* current() const;
    bool switching() const { return switching_; }

    // The selection routine: lowers the weapon in hand, raises the one in
    // `index`, sets currentWeapon. A later selection supersedes one under way.
    eng::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);
    // Starts SelectWeapon on this component.
    void startSelectWeapon(int index, bool isOffhandThrow = false, bool endOffhandThrow = false);
    // The game's selection: hooks().onSelectWeapon, then the routine.
    void selectWeapon(int index);
    // Raises the weapon held before the last grenade throw.
    void SelectWeaponPre();
    // Every weapon carried with a full reserve.
    void GiveAllWeaponsAndAmmo();
    void ResumeDeadDropped() { deadDropped = false; }
    // The player died: the weapon in hand is put away (deadDropped).
    void dropWeaponOnDeath();
    // Puts a weapon in hand at once (no animation).
    void equipNow(int index);

    void onCreate() override;
    void onCloned(const eng::CloneMap& map) override;
    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    InputControl* input() const;
    eng::Routine OffhandThrow();
    void throwGrenade(WeaponBehavior& grenade);
    void endThrowStates();
    void cycle(int direction);
    void selectByNumber(int n);

    bool switching_ = false;
    int selectGeneration_ = 0;
    bool prevGrenade_ = true;
    bool prevNext_ = true, prevPrev_ = true, prevHolster_ = true;
    bool prevNumbers_[10] = {true, true, true, true, true, true, true, true, true, true};
    eng::RoutineHandle selectRoutine_;
};

}  // namespace kit
