/*
 * Keeps the player's profile: weapons, gold, level progress, settings and counters. onCreate loads
 * part of it from Prefs into members, repairs bad values and grants the starting weapons; later
 * gains and payments update member and store together, and grenades and gold also raise an event.
 * Kill counters, stars and switches such as vibration have no member, so their getters read Prefs
 * at each call. Climb grenades are the reverse, held in memory and not stored here. Setters that
 * take an index check it first, and a bad one is logged and ignored.
 */
#include "game/data/data_base.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/audio/audio_listener.h"
#include "engine/core/inspect_json.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "game/data/level_data.h"
#include "game/data/reward_data.h"

namespace game {

using eng::Prefs;

namespace {

// Held as 64-bit values so that sums can be compared with the int limits before they are narrowed.
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();

// a + b held inside [lo, hi] (never wraps).
int addClamped(int a, int b, std::int64_t lo = kIntMin, std::int64_t hi = kIntMax) {
    // Widening a comes before the addition: 2147483647 + 1 is then 2147483648, which the clamp
    // brings back to 2147483647. The narrowing cast relies on lo and hi both fitting an int.
    return static_cast<int>(std::clamp(std::int64_t{a} + b, lo, hi));
}
// Counts never go below zero.
int addCount(int a, int b) {
    // Taking away more than there is ends at zero: 3 and -5 give 0, not -2.
    return addClamped(a, b, 0, kIntMax);
}

bool inRange(int v, int count) {
    return v >= 0 && v < count;
}

// A stored index, or `fallback` (logged) when it is outside [0, count).
int storedIndex(const char* key, int def, int count, int fallback) {
    // def answers for a key that was never stored, fallback for a stored value out of range. The
    // bad value stays in the store, so each later read warns again.
    const int v = Prefs::getInt(key, def);
    if (inRange(v, count)) return v;
    eng::log::warning("profile: stored ", key, " = ", v, " is outside 0..", count - 1, "; using ", fallback);
    return fallback;
}

}  // namespace

// These key texts are the saved format: changing one would orphan what players have already stored
// under it.
std::string dataBase::weaponKey(int slot) {
    return "weapon" + std::to_string(slot);
}
std::string dataBase::weaponSkinKey(int slot) {
    return "weaponSkin" + std::to_string(slot);
}
std::string dataBase::guanqiaKey(int page, int entry) {
    // The underscore keeps pairs apart: page 1, entry 12 gives guanqia1_12, while page 11, entry 2
    // would give guanqia11_2.
    return "guanqia" + std::to_string(page) + "_" + std::to_string(entry);
}

void dataBase::onCreate() {
    m_this = this;
    weapons.fill(0);
    tempWeapons.fill(0);
    weaponSkin.fill(0);
    // Checked before anything else because initWeapon indexes the weapon arrays in the grant
    // below.
    if (!inRange(initWeapon, kWeaponSlots)) {
        eng::log::error("profile: initWeapon ", initWeapon, " is not a weapon slot; using 24");
        initWeapon = 24;
    }

    for (int i = 0; i < kWeaponSlots; ++i) {
        weapons[i] = Prefs::getInt(weaponKey(i), 0);
        weaponSkin[i] = Prefs::getInt(weaponSkinKey(i), 0);
    }
    // The grenade slot holds a count, whereas gainWeapon marks a slot as owned with 1.
    if (weapons[kGrenadeSlot] < 0) {
        eng::log::warning("profile: stored grenade count ", weapons[kGrenadeSlot], " is negative; using 0");
        weapons[kGrenadeSlot] = 0;
    }

    // With the music switched off every sound is silent until a switch changes it.
    bgMusicOpen = Prefs::getInt(musicOpen, 1);
    eng::AudioListener::setVolume(bgMusicOpen != 0 ? 1.0f : 0.0f);
    musicEffectOpen = Prefs::getInt("musicEffectOpen", 1);

    lastMapLeftIndex = storedIndex("lastMapLeftIndex", 0, kMapCount, 0);
    lastMapRightIndex = storedIndex("lastMapRightIndex", 0, kLevelsPerMap, 0);

    // A stored 0 is read as no choice made yet and is replaced by the starting weapon.
    if (Prefs::getInt(lastWeaponIndex, 0) == 0) Prefs::setInt(lastWeaponIndex, initWeapon);

    // First-start grant; it runs again whenever either starting weapon is missing.
    if (weapons[kKnifeSlot] == 0 || weapons[initWeapon] == 0) {
        weapons[kKnifeSlot] = 1;
        Prefs::setInt(weaponKey(kKnifeSlot), 1);
        weapons[initWeapon] = 1;
        Prefs::setInt(weaponKey(initWeapon), 1);
        // Assigned, not added: when the grant runs again, the grenade count goes back to the
        // starting number.
        weapons[kGrenadeSlot] = kFirstStartGrenades;
        Prefs::setInt(weaponKey(kGrenadeSlot), kFirstStartGrenades);
        lastMapLeftIndex = 0;
        lastMapRightIndex = 0;
    }

    gold = Prefs::getInt("gold", 0);
    if (gold < 0) {
        eng::log::warning("profile: stored gold ", gold, " is negative; using 0");
        gold = 0;
    }
    // An entry never stored reads as 0, so the first positive result passed to setLevelStart
    // counts as an improvement.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 30; ++j) guanqia[i][j] = Prefs::getInt(guanqiaKey(i, j), 0);

    grenadeLeftClimb = grenadeNumClimb;

    // Comes last because the unlock wipes the store and overwrites the members loaded above.
    if (isUnlockAll) {
#ifdef VS_DEVELOPER
        UnlockClear();
#else
        eng::log::warning("profile: isUnlockAll is ignored outside developer builds");
#endif
    }
}

void dataBase::onDestroy() {
    // If m_this refers to another profile by now, it is left alone.
    if (m_this.get() == this || !m_this) m_this.reset();
}

void dataBase::inspect(eng::Inspector& in) {
    in("weapons", weapons);
    in("weaponSkin", weaponSkin);
    in("tempWeapons", tempWeapons);
    in("gold", gold);
    in("guanqia", guanqia);
    in("bgMusicOpen", bgMusicOpen);
    in("musicEffectOpen", musicEffectOpen);
    in("initWeapon", initWeapon);
    in("lastMapLeftIndex", lastMapLeftIndex);
    in("lastMapRightIndex", lastMapRightIndex);
    in("grenadeNumClimb", grenadeNumClimb);
    in("grenadeLeftClimb", grenadeLeftClimb);
    in("isUnlockAll", isUnlockAll);
    in("idxs_weapon", idxs_weapon);
}

// ---- weapons and grenades ---------------------------------------------------

void dataBase::gainWeapon(int index) {
    if (!inRange(index, kArsenalPositions)) {
        eng::log::error("profile: gainWeapon(", index, "): no such arsenal position");
        return;
    }
    // index is a position in the arsenal, not a slot; idxs_weapon translates it. The result is
    // checked too, since inspect exposes that table and a bad entry would write outside weapons.
    const int slot = idxs_weapon[index];
    if (!inRange(slot, kWeaponSlots)) {
        eng::log::error("profile: arsenal position ", index, " maps to ", slot, ", not a weapon slot");
        return;
    }
    weapons[slot] = 1;
    Prefs::setInt(weaponKey(slot), 1);
}

void dataBase::gainGrenade(int number) {
    // A negative number spends grenades, down to zero. Listeners receive the new count as their
    // argument; the store is written after they have run.
    weapons[kGrenadeSlot] = addCount(weapons[kGrenadeSlot], number);
    onGrenadesChanged.raise(weapons[kGrenadeSlot]);
    Prefs::setInt(weaponKey(kGrenadeSlot), weapons[kGrenadeSlot]);
}

void dataBase::GainGrenadeClimb(int number) {
    grenadeLeftClimb = addCount(grenadeLeftClimb, number);
    // Raises the same event as gainGrenade, so listeners see the Climb count without knowing which
    // of the two changed.
    onGrenadesChanged.raise(grenadeLeftClimb);
}

int dataBase::GetLastWeaponIndex() const {
    const int idx = Prefs::getInt(lastWeaponIndex, 0);
    if (!inRange(idx, kWeaponSlots)) {
        eng::log::warning("profile: stored ", lastWeaponIndex, " = ", idx, " is not a weapon slot; using ",
                          initWeapon);
        return initWeapon;
    }
    // Ownership is tested here and not when the index is saved, so a weapon held only temporarily
    // can be remembered and stops counting once its tempWeapons entry is cleared.
    if (Prefs::getInt(weaponKey(idx), 0) > 0 || tempWeapons[idx] > 0) return idx;
    return initWeapon;
}

void dataBase::SetLastWeaponIndex(int index) {
    if (!inRange(index, kWeaponSlots)) {
        eng::log::error("profile: SetLastWeaponIndex(", index, "): not a weapon slot");
        return;
    }
    Prefs::setInt(lastWeaponIndex, index);
}

// ---- level-choice screen ----------------------------------------------------

void dataBase::setlastMapIndex(int left, int right) {
    // Both halves are checked before either is written, so the stored page and entry cannot come
    // from a half-accepted pair.
    if (!inRange(left, kMapCount) || !inRange(right, kLevelsPerMap)) {
        eng::log::error("profile: setlastMapIndex(", left, ", ", right, "): no such page or entry");
        return;
    }
    Prefs::setInt("lastMapLeftIndex", left);
    Prefs::setInt("lastMapRightIndex", right);
}

void dataBase::setLevelStart(int leftIndex, int rightIndex, int number) {
    if (!inRange(leftIndex, kMapCount) || !inRange(rightIndex, kLevelsPerMap)) {
        eng::log::error("profile: setLevelStart(", leftIndex, ", ", rightIndex, "): no such page or entry");
        return;
    }
    // Only a better result is kept: with 2 recorded, 1 or 2 changes nothing and 3 replaces it.
    if (number > guanqia[leftIndex][rightIndex]) {
        guanqia[leftIndex][rightIndex] = number;
        Prefs::setInt(guanqiaKey(leftIndex, rightIndex), number);
    }
}

// ---- gold ---------------------------------------------------------------------

void dataBase::setGold(int num) {
    gold = num;
    Prefs::setInt("gold", gold);
    // Raised after the member and the store are written, so a listener reading either finds the
    // new balance.
    onGoldChanged.raise(gold);
}

void dataBase::gainGold(int num) {
    gold = addCount(gold, num);
    Prefs::setInt("gold", gold);
    onGoldChanged.raise(gold);
}

void dataBase::costGold(int num, const std::function<void()>& onSuccess,
                        const std::function<void()>& onFail) {
    const bool paid = gold >= num;
    if (paid) {
        // The smallest int has no positive counterpart, so negating it would overflow; the largest
        // int stands in. A negative num within reach of the balance adds gold.
        gold = addCount(gold, num == kIntMin ? static_cast<int>(kIntMax) : -num);
        Prefs::setInt("gold", gold);
        onGoldChanged.raise(gold);
    }
    // The log keeps a bounded number of attempts, dropping the oldest. Failed ones are recorded as
    // well: 50 gold against a cost of 80 leaves an entry with paid false and 50 left.
    if (costLog.size() >= kCostLogKept) costLog.erase(costLog.begin());
    costLog.push_back({num, paid, gold});
    // Callbacks run after the attempt is logged, so a purchase made inside one is appended behind
    // this entry.
    if (paid && onSuccess) onSuccess();
    if (!paid && onFail) onFail();
}

// ---- counters and switches ------------------------------------------------------

int dataBase::GetFirstEnter() const {
    return Prefs::getInt(firstEnterGame, 0);
}
void dataBase::SetFirstEnter() {
    Prefs::setInt(firstEnterGame, 1);
}

int dataBase::GetHeadShootNum() const {
    return Prefs::getInt(headShootNum, 0);
}
int dataBase::GetKillNum() const {
    return Prefs::getInt(killEnemyNum, 0);
}
void dataBase::SaveHeadShootNum(int num) {
    // num is added to the running total, not put in its place: 12 stored and 3 passed give 15.
    Prefs::setInt(headShootNum, addCount(GetHeadShootNum(), num));
}
void dataBase::SaveKillNum(int num) {
    Prefs::setInt(killEnemyNum, addCount(GetKillNum(), num));
}
void dataBase::Clear() {
    Prefs::setInt(killEnemyNum, 0);
    Prefs::setInt(headShootNum, 0);
}

int dataBase::GetGameMode() const {
    return Prefs::getInt(gameMode, 0);
}
void dataBase::SetGameMode(int mode) {
    Prefs::setInt(gameMode, mode);
}

int dataBase::GetHistoryClimbFloor() const {
    return Prefs::getInt(climbFloor, 0);
}
void dataBase::SaveHistoryClimbFloor(int floor) {
    // The record only rises; a run that ends lower leaves it untouched.
    if (floor > GetHistoryClimbFloor()) Prefs::setInt(climbFloor, floor);
}

int dataBase::GetVibrate() const {
    return Prefs::getInt(vibrate, 1);
}
void dataBase::SetVibrate(int num) {
    Prefs::setInt(vibrate, num);
}

int dataBase::GetStarsLightAlliance(int index) const {
    if (!inRange(index, kLevelCount)) {
        eng::log::error("profile: GetStarsLightAlliance(", index, "): no such level");
        return 0;
    }
    return Prefs::getInt(stars_Alliance + std::to_string(index), 0);
}

void dataBase::SetStarsLightAlliance(int index, int num) {
    if (!inRange(index, kLevelCount)) {
        eng::log::error("profile: SetStarsLightAlliance(", index, "): no such level");
        return;
    }
    // A replay with fewer stars keeps the earlier rating: 1 after 2 is not written.
    if (num > GetStarsLightAlliance(index)) Prefs::setInt(stars_Alliance + std::to_string(index), num);
}

int dataBase::GetCurrentLevel() const {
    const int v = Prefs::getInt(level_Alliance, 0);
    if (inRange(v, kLevelCount)) return v;
    // Picks the nearest valid level, unlike storedIndex, which would drop to 0: a value past the
    // end becomes the last level, so a player far ahead is not sent back to the first.
    const int fixed = v < 0 ? 0 : kLevelCount - 1;
    eng::log::warning("profile: stored ", level_Alliance, " = ", v, " is not a level; using ", fixed);
    return fixed;
}

void dataBase::SetCurrentLevel(int current) {
    if (!inRange(current, kLevelCount)) {
        eng::log::error("profile: SetCurrentLevel(", current, "): no such level");
        return;
    }
    Prefs::setInt(level_Alliance, current);
}

int dataBase::GetLastLevel() const {
    return storedIndex(last_level_Alliance, 0, kLevelCount, 0);
}

void dataBase::SetLastLevel(int last) {
    if (!inRange(last, kLevelCount)) {
        eng::log::error("profile: SetLastLevel(", last, "): no such level");
        return;
    }
    Prefs::setInt(last_level_Alliance, last);
}

int dataBase::GetLastMap() const {
    return storedIndex(last_Map, 0, kMapCount, 0);
}

void dataBase::SetLastMap(int last) {
    if (!inRange(last, kMapCount)) {
        eng::log::error("profile: SetLastMap(", last, "): no such battle scene");
        return;
    }
    Prefs::setInt(last_Map, last);
}

int dataBase::GetRewarID() const {
    const int n = static_cast<int>(RewardData::rewardInfos.size());
    // With no rows there is no valid index, and storedIndex would warn on every call.
    if (n == 0) return 0;
    return storedIndex(rewardID, 0, n, 0);
}

void dataBase::UpdateRewarID() {
    const auto& rows = RewardData::rewardInfos;
    const int n = static_cast<int>(rows.size());
    if (n == 0) {
        eng::log::warning("profile: UpdateRewarID with an empty reward table");
        Prefs::setInt(rewardID, 0);
        return;
    }
    // Tested after the empty case, because all_of is true for an empty table.
    const bool allCollected =
        std::all_of(rows.begin(), rows.end(), [](const RewardInfo& r) { return r.getState; });
    // Moves one row on and wraps: with 5 rows, 4 leads to 0. Rows already collected are not
    // skipped; once all are, the index rests on the last row.
    Prefs::setInt(rewardID, allCollected ? n - 1 : (GetRewarID() + 1) % n);
}

int dataBase::GetAutoMaticFire() const {
    return Prefs::getInt(autoMaticFire, 1);
}
void dataBase::SetAutoMaticFire(int value) {
    Prefs::setInt(autoMaticFire, value);
}

int dataBase::GetAimAssist() const {
    // Any nonzero stored value reads as 1, so callers see only 0 or 1.
    return Prefs::getInt(aimAssist, 1) != 0 ? 1 : 0;
}
void dataBase::SetAimAssist(int value) {
    Prefs::setInt(aimAssist, value != 0 ? 1 : 0);
}

void dataBase::SetMusicOpen(bool on) {
    bgMusicOpen = on ? 1 : 0;
    // Records the choice only; the listener volume set in onCreate is not changed here.
    Prefs::setInt(musicOpen, bgMusicOpen);
}

int dataBase::GetExtraLifeNum() const {
    return std::max(0, Prefs::getInt(extraLifeNum, extraLifeInitializeNum));
}
void dataBase::GainExtraLifeNum(int num) {
    // Builds on the getter, so the first gain on a new profile stores the initial lives plus num,
    // and a negative stored count is treated as 0 before adding.
    Prefs::setInt(extraLifeNum, addCount(GetExtraLifeNum(), num));
}

// ---- developer unlock -------------------------------------------------------------

void dataBase::UnlockClear() {
#ifdef VS_DEVELOPER
    eng::log::warning("profile: developer unlock: the stored profile is wiped and everything unlocked");
    // Everything in the store goes, settings included, so getters that read Prefs directly return
    // their defaults afterwards.
    Prefs::deleteAll();
    // Keep the memory copies in step with the wiped store.
    weaponSkin.fill(0);
    for (auto& page : guanqia) page.fill(0);
    gold = 9999999;
    Prefs::setInt("gold", gold);
    for (int i = 0; i < kWeaponSlots; ++i) weapons[i] = (i == kKnifeSlot || i == initWeapon) ? 1 : 0;
    // gainWeapon writes both the array and the store, so these weapons are still owned after a
    // restart.
    for (int k = 0; k < kArsenalPositions; ++k)
        if (k != 4) gainWeapon(k);
    SetCurrentLevel(kLevelCount - 1);
    Prefs::setInt("UnLockClimb", 1);  // the Climb lock shows unlocked from now on
    gainGrenade(100);
#else
    eng::log::warning("profile: the developer unlock is not part of this build");
#endif
}

}  // namespace game
