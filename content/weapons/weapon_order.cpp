/*
 * Holds the table of all weapons and the lookups into it. makeOrder() writes one row per weapon
 * through def(), with melee() and the sound functions filling in the repeated parts; weaponOrder()
 * runs it once and hands out the same constant vector from then on. A row's place in the vector
 * has to equal its slot, because the lookup by slot indexes directly. Names must be unique: they
 * find a weapon, form its sound and icon paths and key its cached meshes.
 */
#include "content/weapons/weapon_order.h"

#include <cstdint>

#include "engine/core/log.h"

namespace content::weapons {

namespace {

// Rows fill this by position with 16 bare values, so the order here is the order in the table.
// Swapping two neighbouring numbers of like type still compiles, so count the places when editing
// a row.
struct Numbers {
    // fireRate is a time between shots, so smaller is faster: newmg3 has 0.06, kitmachinegun
    // 0.085.
    float damage, fireRate;
    bool semi;
    // toReload equals clip where a whole load goes in at once, and is 1 where rounds go in singly.
    int clip, toReload, maxAmmo;
    float reload, range;
    // 1 for single bullets and for melee, more for shotguns; only the frag grenade has 0.
    int pellets;
    float spread, recoil, zoom;
    bool scoped;
    // The two melee fields are 0 for guns; force is set for both guns and melee.
    float meleeDelay, meleeRange, force;
};

// Turns a row into a WeaponDef, making colours from the hex values. The list below is positional
// too, so a field added to WeaponDef needs its value at the same place here, and usually a
// matching one in Numbers.
WeaponDef def(int slot, const char* name, const char* title, const char* role, Model m, uint32_t body,
                uint32_t accent, const Numbers& n, ShotSound s, ReloadKind r) {
    return WeaponDef{slot,
                      name,
                      title,
                      role,
                      m,
                      eng::Color::hex(body),
                      eng::Color::hex(accent),
                      n.damage,
                      n.fireRate,
                      n.semi,
                      n.clip,
                      n.toReload,
                      n.maxAmmo,
                      n.reload,
                      n.range,
                      n.pellets,
                      n.spread,
                      n.recoil,
                      n.zoom,
                      n.scoped,
                      n.meleeDelay,
                      n.meleeRange,
                      n.force,
                      s,
                      r};
}

// Melee weapons: damage, time between swings, swing-to-hit delay, reach.
Numbers melee(float damage, float rate, float delay, float reach) {
    // Reach goes in twice, as range and as meleeRange, so the two can't drift apart. Ammo, reload,
    // spread, recoil and zoom are 0, and force is 3 for every melee weapon. The Field Knife's
    // melee(50, 0.5f, 0.15f, 2.1f) gets 2.1 in both places.
    return {damage, rate, false, 0, 0, 0, 0, reach, 1, 0, 0, 0, false, delay, reach, 3};
}

// Sound families; each gun tweaks one so no two sound alike.
ShotSound pistolShot(float pitch, float bright) {
    // `bright` scales the second value and `pitch` the fourth; the rest are the family's own. The
    // revolver's pistolShot(0.8f, 0.9f) gives 3780 and 136.
    return {0.28f, 4200 * bright, 0.045f, 170 * pitch, 0.45f, 0.25f, 0.12f};
}
ShotSound rifleShot(float pitch, float bright) {
    return {0.4f, 3400 * bright, 0.06f, 115 * pitch, 0.6f, 0.4f, 0.22f};
}
ShotSound smgShot(float pitch, float bright) {
    return {0.26f, 3900 * bright, 0.04f, 150 * pitch, 0.4f, 0.3f, 0.1f};
}
ShotSound shotgunShot(float pitch) {
    // This family and the sniper and machine gun ones vary by pitch alone, with the second value
    // fixed. At pitch 1.2 the fourth value is 78 * 1.2 = 93.6.
    return {0.65f, 1900, 0.12f, 78 * pitch, 0.85f, 0.15f, 0.35f};
}
ShotSound sniperShot(float pitch) {
    return {1.0f, 3100, 0.16f, 66 * pitch, 0.95f, 0.7f, 0.5f};
}
ShotSound lmgShot(float pitch) {
    return {0.38f, 2800, 0.07f, 95 * pitch, 0.7f, 0.35f, 0.25f};
}
ShotSound swing(float pitch) {
    // The last three values are 0, unlike in any of the gun families. The frag grenade uses this
    // one too.
    return {0.25f, 6000, 0.09f, 300 * pitch, 0.0f, 0.0f, 0.0f};
}

// Rows stand in slot order from 0 with no gaps. Add a weapon at the end with the next number; a
// row put in or taken out in the middle would make weaponDef(slot) return a neighbour for the
// slots after it.
std::vector<WeaponDef> makeOrder() {
    using M = Model;
    using R = ReloadKind;
    std::vector<WeaponDef> v;
    // ---- the kit's own weapons (0-15) ----
    v.push_back(def(0, "unarmed", "Hands", "empty hands: a punch", M::Hands, 0xc89a78, 0x3a3a36,
                     melee(20, 0.45f, 0.12f, 1.7f), swing(0.8f), R::None));
    // What the two colours paint depends on the model. On a blade, body is the handle and accent
    // the blade; on a long gun, body is the receiver and accent the handguard, grip and solid
    // stock.
    v.push_back(def(1, "kitknife", "Field Knife", "the kit's combat knife", M::Knife, 0x2e2e2c, 0xb8bcc0,
                     melee(50, 0.5f, 0.15f, 2.1f), swing(1.1f), R::None));
    // Read by position: damage 22, 0.16 between shots, semi-automatic, clip 12, 12 per reload, 96
    // at most, reload 1.5, range 80, 1 pellet, spread 1.4, recoil 0.9, zoom 50, no scope, no melee
    // delay or reach, force 2.
    v.push_back(def(2, "kitpistol", "Service Pistol", "a light semi-automatic sidearm", M::Pistol, 0x2c2d30,
                     0x55585e, {22, 0.16f, true, 12, 12, 96, 1.5f, 80, 1, 1.4f, 0.9f, 50, false, 0, 0, 2},
                     pistolShot(1.05f, 1.0f), R::Pistol));
    // With toReload at 1, the 0.45 reload time is for a single round, not for the full six; that
    // is why it is so much shorter than the pistol's 1.5.
    v.push_back(def(3, "kitrevolver", "Revolver", "six heavy rounds, loaded one by one", M::Revolver,
                     0x8a8d92, 0x5a3a22,
                     {60, 0.45f, true, 6, 1, 36, 0.45f, 100, 1, 1.0f, 2.5f, 50, false, 0, 0, 4},
                     pistolShot(0.8f, 0.9f), R::Shell));
    {
        // The offhand frag grenade: thrown, never fired.
        WeaponDef g = def(4, "fraggrenade", "Frag Grenade", "thrown offhand; blows up after its fuse",
                            M::Grenade, 0x4d5a32, 0x9a9a80,
                            {0, 1.0f, true, 0, 0, 0, 0, 0, 1, 0, 0, 0, false, 0, 0, 0}, swing(0.6f), R::None);
        // It has no clip and no damage of its own in this row, but it still needs its place here
        // so that the slots after it keep their positions.
        v.push_back(g);
    }
    // Title and model are chosen separately: this one is called Compact SMG but uses M::Smg, and
    // the M::CompactSmg shape belongs to newvector.
    v.push_back(def(5, "kitsmg", "Compact SMG", "fast and light, short range", M::Smg, 0x303236, 0x1e1f22,
                     {18, 0.075f, false, 32, 32, 192, 1.8f, 70, 1, 2.0f, 0.5f, 50, false, 0, 0, 1.5f},
                     smgShot(1.0f, 1.0f), R::Rifle));
    // The pellet count is also spelled out in the role text, here and in the other rows that
    // mention it, so change both together.
    v.push_back(def(6, "kitshotgun", "Pump Shotgun", "nine pellets, loaded shell by shell", M::PumpShotgun,
                     0x2b2b2b, 0x6e4a2c,
                     {14, 0.85f, true, 6, 1, 48, 0.5f, 35, 9, 5.0f, 3.0f, 55, false, 0, 0, 3},
                     shotgunShot(1.0f), R::Shell));
    v.push_back(def(7, "kitrifle", "Assault Rifle", "the all-round rifle", M::AssaultRifle, 0x3a3c3e,
                     0x26282a, {26, 0.1f, false, 30, 30, 180, 2.2f, 120, 1, 1.3f, 0.8f, 45, false, 0, 0, 2},
                     rifleShot(1.0f, 1.0f), R::Rifle));
    v.push_back(def(8, "kitbattlerifle", "Battle Rifle", "heavy rounds, slower fire", M::BattleRifle,
                     0x5b5540, 0x2a2a2a,
                     {40, 0.14f, false, 20, 20, 120, 2.4f, 150, 1, 1.0f, 1.3f, 40, false, 0, 0, 3},
                     rifleShot(0.85f, 0.9f), R::Rifle));
    v.push_back(def(9, "kitsniper", "Bolt Sniper", "one bolt-action shot at a time", M::Sniper, 0x36402c,
                     0x1c1c1c, {120, 1.2f, true, 5, 5, 30, 2.8f, 300, 1, 3.0f, 4.0f, 18, true, 0, 0, 6},
                     sniperShot(1.05f), R::Bolt));
    v.push_back(def(10, "kitmachinegun", "Machine Gun", "a hundred-round box", M::MachineGun, 0x3e3f35,
                     0x222222,
                     {28, 0.085f, false, 100, 100, 300, 4.5f, 120, 1, 2.3f, 0.6f, 50, false, 0, 0, 2.5f},
                     lmgShot(1.05f), R::Belt));
    v.push_back(def(11, "kitcarbine", "Carbine", "short barrel, quick handling", M::Carbine, 0x2f3134,
                     0x4a4d52, {24, 0.095f, false, 30, 30, 180, 2.0f, 110, 1, 1.2f, 0.7f, 45, false, 0, 0, 2},
                     rifleShot(1.1f, 1.1f), R::Rifle));
    // ReloadKind::Shell doesn't by itself mean one at a time: toReload is 2, so both shells go in
    // with one 2.2 reload.
    v.push_back(def(12, "kitdoublebarrel", "Double Barrel", "two shells, close range", M::DoubleBarrel,
                     0x5a3c22, 0x444444,
                     {16, 0.25f, true, 2, 2, 40, 2.2f, 30, 8, 6.0f, 3.5f, 0, false, 0, 0, 4},
                     shotgunShot(0.9f), R::Shell));
    v.push_back(def(13, "kitmachinepistol", "Machine Pistol", "an automatic sidearm", M::MachinePistol,
                     0x27282b, 0x3c3e42,
                     {15, 0.06f, false, 20, 20, 160, 1.6f, 50, 1, 2.6f, 0.4f, 0, false, 0, 0, 1},
                     pistolShot(1.2f, 1.1f), R::Pistol));
    v.push_back(def(14, "kitmarksman", "Marksman Rifle", "accurate semi-automatic", M::Marksman, 0x4a4636,
                     0x1e1e1e, {70, 0.3f, true, 10, 10, 60, 2.5f, 200, 1, 0.6f, 2.0f, 30, false, 0, 0, 4},
                     rifleShot(0.8f, 1.0f), R::Rifle));
    v.push_back(def(15, "kitmachete", "Machete", "a long blade, slow and heavy", M::Machete, 0x3a2a1e,
                     0xa8aaae, melee(75, 0.7f, 0.2f, 2.3f), swing(0.9f), R::None));

    // ---- the arsenal (16-25) ----
    v.push_back(def(16, "newak47", "AK47", "a hard-hitting rifle with a strong kick", M::AssaultRifle,
                     0x6b4423, 0x2a2a2a,
                     {34, 0.11f, false, 30, 30, 180, 2.4f, 120, 1, 1.6f, 1.2f, 45, false, 0, 0, 3},
                     rifleShot(0.9f, 0.85f), R::Rifle));
    // A shotgun by pellets and sound, but it takes its eight rounds at once, so it has toReload 8
    // and the rifle reload. newsaiga follows the same pattern with ten.
    v.push_back(def(17, "newasg", "ASG", "an automatic shotgun: eight pellets a shot", M::AutoShotgun,
                     0x2a2c2e, 0x8a3a1a,
                     {14, 0.28f, false, 8, 8, 64, 2.8f, 35, 8, 5.5f, 2.2f, 55, false, 0, 0, 3},
                     shotgunShot(1.1f), R::Rifle));
    // `scoped` is false although the Bullpup shape carries a scope: the mesh's scope is only
    // looks, and this flag is set apart from it. The Marksman rows are the same.
    v.push_back(def(18, "newaug", "Aug", "a bullpup rifle with a built-in sight", M::Bullpup, 0x5c6650,
                     0x202020, {32, 0.095f, false, 30, 30, 180, 2.6f, 140, 1, 1.2f, 0.8f, 35, false, 0, 0, 2},
                     rifleShot(1.05f, 1.2f), R::Rifle));
    // The scoped rows (kitsniper, newawp and newbarrett) have the smallest non-zero zoom values:
    // 18, 15 and 12.
    v.push_back(def(19, "newawp", "Awp", "the scoped sniper: aim, then let go to fire", M::Sniper, 0x3d4f2e,
                     0x161616, {200, 1.0f, true, 10, 10, 40, 3.0f, 300, 1, 3.0f, 4.0f, 15, true, 0, 0, 8},
                     sniperShot(1.0f), R::Bolt));
    v.push_back(def(20, "newknife", "Knife", "silent; deadly from behind", M::Knife, 0x1e1e1e, 0xc8ccd0,
                     melee(65, 0.55f, 0.15f, 2.2f), swing(1.0f), R::None));
    v.push_back(def(21, "newm4a1", "M4A1", "steady and precise", M::Carbine, 0x2e3033, 0x505458,
                     {29, 0.09f, false, 30, 30, 210, 2.2f, 130, 1, 1.1f, 0.9f, 40, false, 0, 0, 2},
                     rifleShot(1.15f, 1.15f), R::Rifle));
    v.push_back(def(22, "newm249", "M249", "a hundred rounds of suppressing fire", M::MachineGun, 0x40433a,
                     0x1f1f1f,
                     {33, 0.08f, false, 100, 100, 300, 4.8f, 130, 1, 2.2f, 0.7f, 50, false, 0, 0, 2.5f},
                     lmgShot(0.95f), R::Belt));
    v.push_back(def(23, "newp90", "P90", "fifty rounds on top, very fast", M::Pdw, 0x2a2b2d, 0x6a6e50,
                     {20, 0.065f, false, 50, 50, 250, 2.4f, 80, 1, 1.8f, 0.45f, 45, false, 0, 0, 1.5f},
                     smgShot(1.15f, 1.2f), R::Rifle));
    v.push_back(def(24, "newp228", "P228", "the trusted starting pistol", M::Pistol, 0x1f2022, 0x8c8f94,
                     {28, 0.17f, true, 13, 13, 130, 1.6f, 90, 1, 1.2f, 1.2f, 50, false, 0, 0, 2},
                     pistolShot(1.0f, 0.95f), R::Pistol));
    v.push_back(def(25, "newscar", "SCAR_LIGHT", "heavy rounds at a steady pace", M::BattleRifle, 0xb59b6a,
                     0x2a2a2a, {42, 0.12f, false, 20, 20, 160, 2.3f, 150, 1, 1.0f, 1.1f, 38, false, 0, 0, 3},
                     rifleShot(0.95f, 1.05f), R::Rifle));

    // ---- further weapons (26-39) ----
    v.push_back(def(26, "newdeagle", "Desert Eagle", "a hand cannon", M::HeavyPistol, 0xa0a3a8, 0x2a2a2a,
                     {65, 0.32f, true, 7, 7, 63, 1.8f, 110, 1, 1.0f, 3.0f, 50, false, 0, 0, 5},
                     pistolShot(0.7f, 0.8f), R::Pistol));
    v.push_back(def(27, "newfamas", "FAMAS", "the floor-30 reward: a very fast bullpup", M::Bullpup,
                     0x2c2f33, 0x4c5a6a,
                     {32, 0.07f, false, 30, 30, 240, 2.3f, 130, 1, 1.1f, 0.7f, 40, false, 0, 0, 2},
                     rifleShot(1.2f, 1.25f), R::Rifle));
    v.push_back(def(28, "newump45", "UMP45", "a heavy-calibre SMG", M::Smg, 0x2a2a2a, 0x4a4a44,
                     {27, 0.09f, false, 25, 25, 200, 2.0f, 70, 1, 1.6f, 0.6f, 45, false, 0, 0, 2},
                     smgShot(0.85f, 0.9f), R::Rifle));
    // Has the highest damage, range and force in the table.
    v.push_back(def(29, "newbarrett", "Barrett", "the floor-100 reward: aim, then let go to fire",
                     M::HeavySniper, 0x3a3a30, 0x121212,
                     {350, 1.0f, true, 5, 5, 30, 3.4f, 350, 1, 3.0f, 6.0f, 12, true, 0, 0, 10},
                     sniperShot(0.85f), R::Bolt));
    // Loads like kitshotgun, one shell per 0.5, but holds eight, so filling it from empty takes
    // more steps.
    v.push_back(def(30, "newspas12", "SPAS12", "ten pellets, loaded shell by shell", M::PumpShotgun,
                     0x262626, 0x3a3a3a,
                     {16, 0.8f, true, 8, 1, 56, 0.5f, 35, 10, 5.0f, 3.0f, 55, false, 0, 0, 3.5f},
                     shotgunShot(0.95f), R::Shell));
    v.push_back(def(31, "newmp5", "MP5", "a smooth, accurate SMG", M::Smg, 0x1f2123, 0x3a3d40,
                     {24, 0.075f, false, 30, 30, 210, 2.0f, 75, 1, 1.4f, 0.45f, 45, false, 0, 0, 1.5f},
                     smgShot(1.05f, 0.95f), R::Rifle));
    v.push_back(def(32, "newak74u", "AK74U", "a short AK", M::Carbine, 0x6e4a2a, 0x262626,
                     {29, 0.085f, false, 30, 30, 180, 2.1f, 90, 1, 1.8f, 0.9f, 45, false, 0, 0, 2},
                     rifleShot(1.0f, 0.8f), R::Rifle));
    v.push_back(def(33, "newg36c", "G36C", "light and controllable", M::Carbine, 0x2e3230, 0x44504a,
                     {29, 0.085f, false, 30, 30, 210, 2.2f, 120, 1, 1.2f, 0.75f, 40, false, 0, 0, 2},
                     rifleShot(1.08f, 1.05f), R::Rifle));
    v.push_back(def(34, "newmk14", "MK14", "a semi-automatic marksman rifle", M::Marksman, 0x3e3a2c,
                     0x1a1a1a, {72, 0.28f, true, 20, 20, 120, 2.6f, 220, 1, 0.6f, 2.0f, 28, false, 0, 0, 4},
                     rifleShot(0.78f, 0.95f), R::Rifle));
    v.push_back(def(35, "newmg3", "MG3", "the fastest machine gun", M::MachineGun, 0x2c2c28, 0x555548,
                     {30, 0.06f, false, 120, 120, 360, 5.2f, 130, 1, 2.6f, 0.6f, 50, false, 0, 0, 2.5f},
                     lmgShot(1.15f), R::Belt));
    v.push_back(def(36, "newvector", "Vector", "a torrent of light rounds", M::CompactSmg, 0x1c1c1e,
                     0x6a6a70,
                     {21, 0.05f, false, 33, 33, 231, 1.9f, 60, 1, 1.6f, 0.35f, 45, false, 0, 0, 1.2f},
                     smgShot(1.25f, 1.3f), R::Rifle));
    v.push_back(def(37, "newsaiga", "Saiga12", "a magazine-fed shotgun", M::AutoShotgun, 0x2a2a28, 0x4a3424,
                     {13, 0.22f, false, 10, 10, 80, 2.6f, 30, 7, 6.0f, 2.4f, 55, false, 0, 0, 3},
                     shotgunShot(1.2f), R::Rifle));
    v.push_back(def(38, "newglock", "Glock18", "an automatic pistol", M::MachinePistol, 0x262626, 0x3a3a3a,
                     {20, 0.065f, false, 20, 20, 160, 1.5f, 60, 1, 2.2f, 0.5f, 50, false, 0, 0, 1},
                     pistolShot(1.15f, 1.05f), R::Pistol));
    // Shares its title with slot 15. That is harmless to lookups because they go by name, and the
    // names differ.
    v.push_back(def(39, "newmachete", "Machete", "one heavy swing", M::Machete, 0x2a1e14, 0xb0b4b8,
                     melee(90, 0.7f, 0.2f, 2.4f), swing(0.85f), R::None));
    return v;
}

}  // namespace

const std::vector<WeaponDef>& weaponOrder() {
    // Made on the first call, and C++ guarantees that happens once even when threads race for it.
    // The vector is constant and lives until exit, so references and pointers to its rows stay
    // valid; the icon code keeps such a reference in the callback that draws later.
    static const std::vector<WeaponDef> order = makeOrder();
    return order;
}

const WeaponDef* weaponDef(int slot) {
    const auto& v = weaponOrder();
    // A negative slot or one past the end gives nullptr, so callers have to check. The row's own
    // `slot` field isn't looked at, only its position.
    return slot >= 0 && slot < static_cast<int>(v.size()) ? &v[static_cast<size_t>(slot)] : nullptr;
}

const WeaponDef* weaponDef(const std::string& name) {
    // Compares the full text, case included, and returns the first match, so a second row with the
    // same name could never be found. At 40 rows a plain scan is enough.
    for (const auto& w : weaponOrder())
        if (name == w.name) return &w;
    return nullptr;
}

std::string soundPath(const WeaponDef& w, const char* which) {
    // For kitpistol this gives "Audio/Weapons/kitpistol/" followed by `which`, which must not be
    // null. The path is only put together; nothing here checks that such a sound exists. Renaming
    // a weapon changes its path.
    return std::string("Audio/Weapons/") + w.name + "/" + which;
}

}  // namespace content::weapons
