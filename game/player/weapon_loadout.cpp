/*
 * Connects the kit's weapon code to the game's profile, HUD and run upgrades. installPlayerHooks
 * hands the kit the file-local callbacks, which read or update the game's singletons when the kit
 * calls them. The three Update functions instead change the kit's weapons directly, through
 * forCycling, and reject rates that are not finite. Rounds and reserves go through trunc32 and
 * add32, so a large upgrade stops at the integer limits instead of overflowing.
 */
#include "game/player/weapon_loadout.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "game/battle/top_left_battle_ui.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "game/player/input_control.h"
#include "kit/player_rig.h"
#include "kit/player_weapons.h"
#include "kit/weapon_behavior.h"

// Callable by name from the weapons' animation events.
VS_METHOD(kit::PlayerWeapons, SelectWeaponPre);
VS_METHOD(kit::WeaponBehavior, setFireStart);
VS_METHOD(kit::WeaponBehavior, playReloadSecondSound);
VS_METHOD(kit::WeaponBehavior, UpdateWeaponSkin);

namespace game {

namespace {

// Both names are compared with scene object names, so renaming a weapon's object would make it
// take part in the upgrades that now pass it over.
constexpr const char* kKnifeName = "newknife";
constexpr const char* kScopedRifleName = "newawp";

// Conversion toward zero to a 32-bit integer (out-of-range values are held at the limits).
std::int32_t trunc32(double v) {
    // Both NaN and infinity give 0 here; only finite values reach the clamp, which keeps the cast
    // within the range where it is defined.
    if (!std::isfinite(v)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(v < lo ? lo : (v > hi ? hi : v)));
}

// The sum is formed in double, which holds any two 32-bit values exactly, so 2147483647 + 1 stays
// at 2147483647 instead of wrapping.
std::int32_t add32(std::int32_t a, std::int32_t b) {
    return trunc32(static_cast<double>(a) + static_cast<double>(b));
}

// Runs f on each weapon that has cycleSelect set, passing over empty references and the weapon
// whose object is named `except`.
template <class F>
void forCycling(kit::PlayerWeapons& pw, const char* except, F&& f) {
    for (auto& ref : pw.weaponBehaviors) {
        kit::WeaponBehavior* w = ref.get();
        if (!w || !w->cycleSelect || w->gameObject()->name() == except) continue;
        f(*w);
    }
}

void onSelectWeapon(kit::PlayerWeapons& pw, int index) {
    kit::WeaponBehavior* w = pw.behaviorAt(index);
    if (!w || !w->haveWeapon) {
        // The kit refuses the selection too (and says why): what is in hand stays recorded.
        return;
    }
    // The left fire button shows only when the new slot is not a press-to-aim slot and automatic
    // fire is off. The shoot state is reset even when there is no such button.
    if (LastDataManager::bOpenLeftAttack) {
        if (battleUI* hud = battleUI::instance.get()) {
            if (hud->attackLeft)
                hud->attackLeft->gameObject()->setActive(!battleUI::isPressToAimSlot(index) &&
                                                         !LastDataManager::isAutoMaticFire);
            hud->ResetShootState();
        }
    }
    LastDataManager::playerGunCurrentIndex = index;
}

// NORMAL and CLIMB each have their own stock in the profile. In other modes, or without a profile,
// the answer is whether the kit's grenade weapon is held.
bool canThrowGrenade(kit::PlayerWeapons& pw) {
    dataBase* db = dataBase::m_this.get();
    if (db && LastDataManager::gameMode == GameMode::NORMAL) return db->weapons[dataBase::kGrenadeSlot] > 0;
    if (db && LastDataManager::gameMode == GameMode::CLIMB) return db->grenadeLeftClimb > 0;
    kit::WeaponBehavior* g = pw.behaviorAt(pw.grenadeWeapon);
    return g && g->haveWeapon;
}

void onGrenadeThrown(kit::PlayerWeapons&) {
    dataBase* db = dataBase::m_this.get();
    if (!db) return;
    // The stock never goes below 0.
    if (LastDataManager::gameMode == GameMode::NORMAL) {
        if (db->weapons[dataBase::kGrenadeSlot] > 0) db->gainGrenade(-1);
    } else if (LastDataManager::gameMode == GameMode::CLIMB) {
        if (db->grenadeLeftClimb > 0) db->GainGrenadeClimb(-1);
    }
}

// The status panel's bullet counter follows the weapon in hand.
void onActiveFrame(kit::WeaponBehavior& w) {
    topLeftBattleUI* ui = topLeftBattleUI::m_this.get();
    if (!ui) return;
    ui->setBulletNumber(w.bulletsLeft, w.ammo);
    // Melee and unarmed weapons still send their counts, but leave the counter's visibility as the
    // previous weapon set it.
    if (!w.isMelee() && !w.unarmed) ui->setBulletShow(w.doReload);
}

}  // namespace

void UpdateBulletNum(kit::PlayerWeapons& pw, float currentAddBulletRate) {
    if (!std::isfinite(currentAddBulletRate)) {
        eng::log::error("UpdateBulletNum: bullet rate is not a number; nothing changed");
        return;
    }
    // With a rate of 0.5, a clip of 30 becomes 45, and a second call makes it 67, since 67.5 is
    // cut.
    const float f = 1.0f + currentAddBulletRate;
    forCycling(pw, kKnifeName, [f](kit::WeaponBehavior& w) {
        w.bulletsLeft = trunc32(f * static_cast<float>(w.bulletsLeft));
        w.bulletsPerClip = trunc32(f * static_cast<float>(w.bulletsPerClip));
        w.bulletsToReload = trunc32(f * static_cast<float>(w.bulletsToReload));
    });
}

void UpdateFireRate(kit::PlayerWeapons& pw, float attackSpeed) {
    const float d = 1.0f + attackSpeed;
    // A sum of 0 would divide by zero below and a negative one would give negative intervals, so
    // attackSpeed must be above -1.
    if (!std::isfinite(d) || d <= 0) {
        eng::log::error("UpdateFireRate: attack speed ", attackSpeed,
                        " would stop or reverse the fire rate; nothing changed");
        return;
    }
    // fireRate is a time between shots, so dividing speeds the weapon up: 0.2 with an attackSpeed
    // of 0.25 becomes 0.16.
    forCycling(pw, kScopedRifleName, [d](kit::WeaponBehavior& w) { w.fireRate = w.fireRate / d; });
}

void UpdateAmmo(kit::PlayerWeapons& pw, float currentBulletAmmoNum) {
    if (!std::isfinite(currentBulletAmmoNum)) {
        eng::log::error("UpdateAmmo: ammunition share is not a number; nothing changed");
        return;
    }
    forCycling(pw, kKnifeName, [currentBulletAmmoNum](kit::WeaponBehavior& w) {
        // Zero means the starting limit is not recorded yet. Keeping it makes repeated upgrades
        // add up rather than compound: a limit of 90 with a share of 0.5 goes to 135, then 180,
        // adding 45 each time.
        if (w.preMaxAmmo == 0) w.preMaxAmmo = w.maxAmmo;
        const std::int32_t add = trunc32(currentBulletAmmoNum * static_cast<float>(w.preMaxAmmo));
        w.ammo = add32(w.ammo, add);
        w.maxAmmo = add32(w.maxAmmo, add);
    });
}

void installPlayerHooks() {
    // The player's input record is the game's touch (or desktop) reading.
    kit::inputFactory() = [](eng::SceneObject* player) -> kit::InputControl* {
        return player->addComponent<InputControl>();
    };

    // These are plain assignments into the kit's hook records, so they replace whatever the hooks
    // held before.
    auto& pwHooks = kit::PlayerWeapons::hooks();
    pwHooks.onSelectWeapon = onSelectWeapon;
    pwHooks.canThrowGrenade = canThrowGrenade;
    pwHooks.onGrenadeThrown = onGrenadeThrown;
    kit::WeaponBehavior::hooks().onActiveFrame = onActiveFrame;
}

}  // namespace game
