#pragma once
// The player's persistent profile: owned weapons and skins, grenades, gold,
// level stars, best Climb floor, kill totals, extra lives and switches. Every
// value lives in the preferences store and is written through at once; the hot
// values are mirrored in memory. One component on the persistent interface
// root, reached through m_this.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

class dataBase : public eng::Component {
    VS_COMPONENT(dataBase)

    static constexpr int kWeaponSlots = 40;
    static constexpr int kArsenalPositions = 25;
    static constexpr int kGrenadeSlot = 4;  // weapons[4] is the Normal-mode grenade count
    static constexpr int kKnifeSlot = 20;
    static constexpr int kFirstStartGrenades = 5;

    // Fixed keys of the preferences store.
    static constexpr const char* lastWeaponIndex = "lastWeaponIndex";
    static constexpr const char* firstEnterGame = "FirstEnterGame";
    static constexpr const char* headShootNum = "HeadShootNum";
    static constexpr const char* killEnemyNum = "KillEnemyNum";
    static constexpr const char* gameMode = "GameMode";
    static constexpr const char* climbFloor = "ClimbFloor";
    static constexpr const char* vibrate = "Vibrate";
    static constexpr const char* stars_Alliance = "Stars_Alliance_";
    static constexpr const char* level_Alliance = "Level_Alliance";
    static constexpr const char* last_level_Alliance = "Last_Level_Alliance";
    static constexpr const char* last_Map = "Last_Map";
    static constexpr const char* rewardID = "RewardID";
    static constexpr const char* autoMaticFire = "AutoMaticFire";
    static constexpr const char* aimAssist = "AimAssist";
    static constexpr const char* musicOpen = "bgMusicOpen";
    static constexpr const char* extraLifeNum = "ExtraLifeNum";
    static constexpr int extraLifeInitializeNum = 5;

    // In-memory fields, in declared order.
    std::array<std::int32_t, kWeaponSlots> weapons{};      // 1 owned; slot 4 = grenade count
    std::array<std::int32_t, kWeaponSlots> weaponSkin{};   // skins bought per slot
    std::array<std::int32_t, kWeaponSlots> tempWeapons{};  // 1 = usable this battle only; never stored
    std::int32_t gold = 0;
    std::array<std::array<std::int32_t, 30>, 6> guanqia{};  // best stars per [page][entry]
    std::int32_t bgMusicOpen = 1;
    std::int32_t musicEffectOpen = 1;
    std::int32_t initWeapon = 24;
    std::int32_t lastMapLeftIndex = 0;
    std::int32_t lastMapRightIndex = 0;
    std::int32_t grenadeNumClimb = 10;
    std::int32_t grenadeLeftClimb = 0;  // never stored
    bool isUnlockAll = false;           // developer builds only
    std::array<std::int32_t, kArsenalPositions> idxs_weapon{
        16, 17, 18, 19, 0, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};

    // The one live profile.
    static inline eng::Ref<dataBase> m_this;

    // The grenade count of the battle's mode changed (the HUD's label shows it).
    eng::Event<int> onGrenadesChanged;
    // The gold changed (the gold labels show it).
    eng::Event<int> onGoldChanged;

    void onCreate() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

    // Weapons and grenades.
    void gainWeapon(int index);  // index is an arsenal position
    void gainGrenade(int number);
    void GainGrenadeClimb(int number);
    int GetLastWeaponIndex() const;
    void SetLastWeaponIndex(int index);

    // Level-choice screen.
    void setlastMapIndex(int left, int right);
    void setLevelStart(int leftIndex, int rightIndex, int number);

    // Gold.
    void setGold(int num);
    void gainGold(int num);
    // Exactly one of the actions runs (when given).
    void costGold(int num, const std::function<void()>& onSuccess, const std::function<void()>& onFail = {});
    // What costGold answered, oldest first, for the automation driver (which
    // empties it); only the latest kCostLogKept are kept.
    struct GoldCost {
        int amount = 0;
        bool paid = false;
        int goldAfter = 0;
    };
    static inline std::vector<GoldCost> costLog;
    static constexpr std::size_t kCostLogKept = 64;

    int GetFirstEnter() const;
    void SetFirstEnter();
    int GetHeadShootNum() const;
    int GetKillNum() const;
    void SaveHeadShootNum(int num);
    void SaveKillNum(int num);
    void Clear();
    int GetGameMode() const;
    void SetGameMode(int mode);
    int GetHistoryClimbFloor() const;
    void SaveHistoryClimbFloor(int floor);
    int GetVibrate() const;
    void SetVibrate(int num);
    int GetStarsLightAlliance(int index) const;
    void SetStarsLightAlliance(int index, int num);
    int GetCurrentLevel() const;
    void SetCurrentLevel(int current);
    int GetLastLevel() const;
    void SetLastLevel(int last);
    int GetLastMap() const;
    void SetLastMap(int last);
    int GetRewarID() const;
    void UpdateRewarID();
    int GetAutoMaticFire() const;
    void SetAutoMaticFire(int value);
    int GetAimAssist() const;  // 1 (on) unless switched off
    void SetAimAssist(int value);
    // The music switch: bgMusicOpen, stored.
    void SetMusicOpen(bool on);
    int GetExtraLifeNum() const;
    void GainExtraLifeNum(int num);

    // Developer unlock: wipes the store and unlocks everything. Does nothing
    // outside developer builds.
    void UnlockClear();

    // Key helpers.
    static std::string weaponKey(int slot);
    static std::string weaponSkinKey(int slot);
    static std::string guanqiaKey(int page, int entry);
};

}  // namespace game
