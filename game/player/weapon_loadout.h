#pragma once
// The game's additions to the kit's weapon manager and weapons:
//   - selecting a weapon records it as the one in hand and keeps the HUD's
//     left fire button and press-to-aim state in step;
//   - a finished grenade throw lowers the grenade stock of the battle's mode;
//   - the weapon in hand shows its rounds on the status panel every frame;
//   - the Climb upgrades scale clips, fire rates and reserves.
// installPlayerHooks() fills the kit's hooks (its calls up into the game) and
// makes the game's touch or desktop reading the player's input record; call it
// once at start-up.
namespace kit {
class PlayerWeapons;
}

namespace game {

void installPlayerHooks();

// Every cycling weapon but "newknife": clip, rounds in the clip and rounds per
// reload are multiplied by (1 + rate) and cut to whole rounds. Each call
// multiplies the current sizes again.
void UpdateBulletNum(kit::PlayerWeapons& pw, float currentAddBulletRate);
// Every cycling weapon but "newawp": the interval between shots is divided by
// (1 + attackSpeed), the run's total, on top of earlier divisions.
void UpdateFireRate(kit::PlayerWeapons& pw, float attackSpeed);
// Every cycling weapon but "newknife": reserve and its limit grow by the
// given share of the limit the weapon had before any upgrade.
void UpdateAmmo(kit::PlayerWeapons& pw, float currentBulletAmmoNum);

}  // namespace game
