#pragma once
// The player's weapon order: forty slots, each a weapon with its model,
// numbers and sounds. Slots 0-15 are the kit's own weapons (0 the empty
// hands, 4 the offhand frag grenade), 16-25 the arsenal's guns and knife
// (16 AK47, 17 ASG, 18 Aug, 19 the scoped "newawp", 20 "newknife", 21 M4A1,
// 22 M249, 23 P90, 24 the starting P228, 25 SCAR_LIGHT), 26-39 further
// weapons (27 the floor-30 reward, 29 the floor-100 reward and the second
// press-to-aim weapon). Object names are the ones the reward table uses.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class SceneObject;
}

namespace content::weapons {

inline constexpr int kSlots = 40;
inline constexpr int kUnarmedSlot = 0;
inline constexpr int kGrenadeSlot = 4;
inline constexpr int kStartingSlot = 24;

enum class Model {
    Hands,
    Knife,
    Machete,
    Pistol,
    HeavyPistol,
    Revolver,
    MachinePistol,
    Grenade,
    Smg,
    Pdw,
    CompactSmg,
    PumpShotgun,
    AutoShotgun,
    DoubleBarrel,
    AssaultRifle,
    Carbine,
    BattleRifle,
    Bullpup,
    Marksman,
    Sniper,
    HeavySniper,
    MachineGun,
};

// Parameters of a synthesized gunshot.
struct ShotSound {
    float seconds = 0.35f;  // length
    float cutoff = 3500;    // noise low-pass (Hz): brighter cracks higher
    float decay = 0.06f;    // noise decay (s)
    float bodyHz = 120;     // the thump's pitch
    float body = 0.6f;      // the thump's level
    float crack = 0.3f;     // the supersonic crack's level
    float tail = 0.2f;      // a low rumble after the shot
};

enum class ReloadKind { None, Pistol, Rifle, Shell, Bolt, Belt };

struct WeaponDef {
    int slot;
    const char* name;   // the scene object's name
    const char* title;  // shown to players
    const char* role;
    Model model;
    eng::Color body, accent;
    // Numbers.
    float damage;
    float fireRate;
    bool semiAuto;
    int clip;
    int toReload;
    int maxAmmo;
    float reloadTime;
    float range;
    int pellets;
    float spread;      // degrees from the hip
    float recoil;      // degrees per shot
    float zoomFOV;     // 0: no aim
    bool scoped;       // the model hides once aimed
    float meleeDelay;  // > 0: a melee weapon
    float meleeRange;
    float force;
    ShotSound sound;
    ReloadKind reload;
};

// The forty definitions, in slot order.
const std::vector<WeaponDef>& weaponOrder();
// A slot's definition, or the one of that object name; null when there is none.
const WeaponDef* weaponDef(int slot);
const WeaponDef* weaponDef(const std::string& name);

// Resource paths of a weapon's sounds ("Audio/Weapons/<name>/Fire", ".../Reload", ...).
std::string soundPath(const WeaponDef& w, const char* which);
// Resource path of the thrown grenade's template.
inline constexpr const char* kGrenadePrefab = "Prefab/Weapon/FragGrenade";

// Registers the weapon sounds and the grenade template (once).
void registerWeaponResources();
// Makes the forty weapon objects under `weaponsRoot` (all inactive) and
// returns them by slot, ready for PlayerWeapons::setWeaponOrder.
std::vector<eng::SceneObject*> buildWeapons(eng::SceneObject* weaponsRoot);

}  // namespace content::weapons
