/*
 * Builds a player profile over a temporary preferences store and checks what it grants, limits,
 * saves and announces. A test that needs an earlier session writes its keys through Prefs before
 * makeProfile(), because start-up reads the store and may add to it. After that the setters are
 * called and both sides are compared, the profile's members and the stored keys. Some getters
 * answer from the store and not from the members, so a test may also change a key while the
 * profile is alive.
 */
#include "game/data/data_base.h"

#include <climits>
#include <map>

#include "data_fixture.h"
#include "engine/audio/audio_listener.h"

namespace game::test {
namespace {

using eng::Prefs;

class ProfileTest : public DataTest {
  protected:
    // The flag is set between beginConstruction() and endConstruction() so that the component's
    // start-up code sees it. Set after a plain addComponent(), it would come too late.
    dataBase* makeProfile(bool unlockAll = false) {
        engine.beginConstruction();
        auto* db = eng::SceneObject::create("PersistentRoot")->addComponent<dataBase>();
        db->isUnlockAll = unlockAll;
        engine.endConstruction();
        return db;
    }
    // A copy of the whole store, so that one comparison also catches a key that should not have
    // been written.
    static std::map<std::string, int> store() {
        std::map<std::string, int> m;
        for (const auto& [k, v] : Prefs::all()) m[k] = v;
        return m;
    }
    // Marks the first rows as collected and leaves the rest at their defaults. The second number
    // must not exceed the first, or the loop writes past the table.
    static void setRewardRows(int n, int collected) {
        RewardData::rewardInfos.assign(n, RewardInfo{});
        for (int i = 0; i < collected; ++i) RewardData::rewardInfos[i].getState = true;
    }
};

TEST_F(ProfileTest, FreshInstallGrantsStartingKitAndDefaults) {
    dataBase* db = makeProfile();
    EXPECT_EQ(dataBase::m_this.get(), db);
    // Exactly four keys are written on a fresh install. The other values checked below, such as 5
    // extra lives or the music switches, are defaults that come back without being stored.
    EXPECT_EQ(store(), (std::map<std::string, int>{
                           {"lastWeaponIndex", 24}, {"weapon20", 1}, {"weapon24", 1}, {"weapon4", 5}}));
    EXPECT_EQ(db->weapons[20], 1);
    EXPECT_EQ(db->weapons[24], 1);
    EXPECT_EQ(db->weapons[4], 5);  // memory and store agree on the first-start grenades
    EXPECT_EQ(db->gold, 0);
    EXPECT_EQ(db->GetExtraLifeNum(), 5);
    EXPECT_EQ(db->bgMusicOpen, 1);
    EXPECT_EQ(db->musicEffectOpen, 1);
    EXPECT_EQ(db->GetVibrate(), 1);
    EXPECT_EQ(db->GetAutoMaticFire(), 1);
    EXPECT_EQ(db->grenadeLeftClimb, 10);
    EXPECT_EQ(db->GetLastWeaponIndex(), 24);
}

TEST_F(ProfileTest, FirstStartGrantRunsAgainWhenAStartingWeaponIsMissing) {
    struct Case {
        int knife, pistol;
        bool regrant;
    };
    // One missing starting weapon is enough to run the whole grant again, which puts the grenades
    // back from 42 to 5 and the map index from 3 to 0. With both weapons owned, the saved values
    // stay.
    for (const Case c : {Case{0, 1, true}, Case{1, 0, true}, Case{1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "knife " << c.knife << " pistol " << c.pistol);
        // The profile of the previous pass left its keys behind, and they would decide the outcome
        // of this one.
        Prefs::deleteAll();
        Prefs::setInt("weapon20", c.knife);
        Prefs::setInt("weapon24", c.pistol);
        Prefs::setInt("weapon4", 42);
        Prefs::setInt("lastMapLeftIndex", 3);
        dataBase* db = makeProfile();
        EXPECT_EQ(Prefs::getInt("weapon20"), 1);
        EXPECT_EQ(Prefs::getInt("weapon24"), 1);
        EXPECT_EQ(Prefs::getInt("weapon4"), c.regrant ? 5 : 42);
        EXPECT_EQ(db->weapons[4], c.regrant ? 5 : 42);
        EXPECT_EQ(db->lastMapLeftIndex, c.regrant ? 0 : 3);
    }
}

TEST_F(ProfileTest, MusicSwitchSetsListenerVolume) {
    // The volume is static, so it is set to 1 first to prove that the profile turned it down, and
    // put back at the end for later tests.
    eng::AudioListener::setVolume(1.0f);
    Prefs::setInt("bgMusicOpen", 0);
    makeProfile();
    EXPECT_EQ(eng::AudioListener::volume(), 0.0f);
    eng::AudioListener::setVolume(1.0f);
}

TEST_F(ProfileTest, GetLastWeaponIndex) {
    dataBase* db = makeProfile();
    // Written after the profile has loaded, so only the store knows about this weapon. Index 16
    // must still be accepted.
    Prefs::setInt("weapon16", 1);
    struct Case {
        int stored;
        bool temp;
        int expected;
    };
    // Index 16 is owned and 17 is not, so 17 falls back to the starting weapon 24 unless it is
    // held temporarily. Numbers outside the slots, 99 and -3, fall back as well.
    for (const Case c : {Case{16, false, 16}, Case{17, false, 24}, Case{17, true, 17}, Case{99, false, 24},
                         Case{-3, false, 24}}) {
        SCOPED_TRACE(c.stored);
        db->tempWeapons.fill(0);
        // Guarded because 99 and -3 would index outside the array. Only the case that asks for a
        // temporary weapon writes here.
        if (c.temp) db->tempWeapons[c.stored] = 1;
        Prefs::setInt("lastWeaponIndex", c.stored);
        EXPECT_EQ(db->GetLastWeaponIndex(), c.expected);
    }
    // Owned means the stored flag, not the memory copy.
    db->weapons[18] = 1;
    // The setter checks the slot range but not ownership: 18 is stored, and it is the getter that
    // answers 24.
    db->SetLastWeaponIndex(18);
    EXPECT_EQ(db->GetLastWeaponIndex(), 24);
    db->SetLastWeaponIndex(40);  // not a slot: refused
    EXPECT_EQ(Prefs::getInt("lastWeaponIndex"), 18);
}

TEST_F(ProfileTest, BestOnlySetters) {
    dataBase* db = makeProfile();
    Prefs::setInt("Stars_Alliance_7", 3);
    // A lower result does not replace a better one, so level 7 keeps its 3 stars, while level 8
    // has no record yet and takes the 2.
    db->SetStarsLightAlliance(7, 2);
    EXPECT_EQ(db->GetStarsLightAlliance(7), 3);
    db->SetStarsLightAlliance(8, 2);
    EXPECT_EQ(db->GetStarsLightAlliance(8), 2);

    Prefs::setInt("ClimbFloor", 15);
    db->SaveHistoryClimbFloor(12);
    EXPECT_EQ(db->GetHistoryClimbFloor(), 15);
    db->SaveHistoryClimbFloor(16);
    EXPECT_EQ(db->GetHistoryClimbFloor(), 16);

    db->setLevelStart(2, 5, 2);
    // The worse second result must change neither the grid in memory nor the stored key.
    db->setLevelStart(2, 5, 1);
    EXPECT_EQ(db->guanqia[2][5], 2);
    EXPECT_EQ(Prefs::getInt("guanqia2_5"), 2);
}

TEST_F(ProfileTest, CostGoldRunsExactlyOneAction) {
    dataBase* db = makeProfile();
    std::vector<int> shown;
    db->onGoldChanged.subscribe(*db, [&](int g) { shown.push_back(g); });
    // One short of the price and exactly the price, so the comparison is tested at its edge: 99 is
    // refused and left whole, 100 is paid down to 0.
    for (const int start : {99, 100}) {
        SCOPED_TRACE(start);
        db->setGold(start);
        int ok = 0, fail = 0;
        db->costGold(
            100, [&] { ++ok; }, [&] { ++fail; });
        EXPECT_EQ(ok, start >= 100 ? 1 : 0);
        EXPECT_EQ(fail, start >= 100 ? 0 : 1);
        EXPECT_EQ(db->gold, start >= 100 ? 0 : 99);
        EXPECT_EQ(Prefs::getInt("gold"), db->gold);
    }
    // A refused payment announces nothing. The three values come from setting 99, setting 100 and
    // paying 100.
    EXPECT_EQ(shown, (std::vector<int>{99, 100, 0}));
    db->costGold(5, nullptr, nullptr);  // no actions given: nothing to run, nothing charged
    EXPECT_EQ(db->gold, 0);
    // Every answer is logged for the driver, paid or not, with the gold left.
    ASSERT_GE(dataBase::costLog.size(), 3u);
    const auto& last = dataBase::costLog.back();
    EXPECT_EQ(last.amount, 5);
    EXPECT_FALSE(last.paid);
    EXPECT_EQ(last.goldAfter, 0);
    // The entry before the last is the payment made from 100 gold. Counting from the end is needed
    // because the log is static and may hold entries from other tests.
    EXPECT_TRUE(dataBase::costLog[dataBase::costLog.size() - 2].paid);
}

TEST_F(ProfileTest, CountersSaturateAndNeverGoNegative) {
    dataBase* db = makeProfile();
    db->setGold(INT_MAX - 5);
    // The plain sum would overflow an int, so the gain stops at INT_MAX in memory and in the
    // store.
    db->gainGold(100);
    EXPECT_EQ(db->gold, INT_MAX);
    EXPECT_EQ(Prefs::getInt("gold"), INT_MAX);

    Prefs::setInt("KillEnemyNum", INT_MAX - 1);
    db->SaveKillNum(10);
    EXPECT_EQ(db->GetKillNum(), INT_MAX);
    Prefs::setInt("HeadShootNum", INT_MAX);
    db->SaveHeadShootNum(1);
    EXPECT_EQ(db->GetHeadShootNum(), INT_MAX);

    Prefs::setInt("ExtraLifeNum", INT_MAX);
    db->GainExtraLifeNum(2);
    EXPECT_EQ(db->GetExtraLifeNum(), INT_MAX);
    Prefs::setInt("ExtraLifeNum", 0);
    db->GainExtraLifeNum(-1);
    EXPECT_EQ(db->GetExtraLifeNum(), 0);
    // A loss at 0 is forgotten, not carried as a debt. If it were, the gain of 3 that follows
    // would give less than 3.
    db->GainExtraLifeNum(-1);
    db->GainExtraLifeNum(3);
    EXPECT_EQ(db->GetExtraLifeNum(), 3);

    std::vector<int> labels;
    db->onGrenadesChanged.subscribe(*db, [&](int n) { labels.push_back(n); });
    db->gainGrenade(0);
    db->gainGrenade(-9);
    db->GainGrenadeClimb(-1);
    // Gaining 0 still announces the current 5, and losing 9 of 5 stops at 0. The 9 is the separate
    // climb supply going from 10 to 9 through the same event, which leaves weapon4 alone.
    EXPECT_EQ(labels, (std::vector<int>{5, 0, 9}));
    EXPECT_EQ(Prefs::getInt("weapon4"), 0);
}

TEST_F(ProfileTest, UpdateRewarIDStaysInsideTheTable) {
    dataBase* db = makeProfile();
    setRewardRows(4, 0);
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i) {
        db->UpdateRewarID();
        ids.push_back(db->GetRewarID());
    }
    // The index starts at 0, steps by one and wraps after the fourth row.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 0, 1}));

    setRewardRows(4, 4);
    // With every row collected, the index settles on the last row, 3.
    db->UpdateRewarID();
    EXPECT_EQ(Prefs::getInt("RewardID"), 3);

    setRewardRows(4, 2);
    Prefs::setInt("RewardID", 9);  // from an older, longer table
    // 9 is past the four rows and reads as 0, so the next update stores 1. That row 1 is already
    // collected does not stop the step.
    EXPECT_EQ(db->GetRewarID(), 0);
    db->UpdateRewarID();
    EXPECT_EQ(Prefs::getInt("RewardID"), 1);

    // An empty table has no valid row and must not be used as a divisor or an index. Everything
    // rests at 0.
    setRewardRows(0, 0);
    db->UpdateRewarID();
    EXPECT_EQ(Prefs::getInt("RewardID"), 0);
    RewardData::SetCurrentIndex();
    EXPECT_EQ(RewardData::indexShow, 0);
}

TEST_F(ProfileTest, OutOfRangeIndicesFallBack) {
    Prefs::setInt("weapon20", 1);  // a returning player: the first-start grant does not reset the indices
    Prefs::setInt("weapon24", 1);
    Prefs::setInt("lastMapLeftIndex", 42);
    Prefs::setInt("lastMapRightIndex", -1);
    dataBase* db = makeProfile();
    EXPECT_EQ(db->lastMapLeftIndex, 0);
    EXPECT_EQ(db->lastMapRightIndex, 0);

    Prefs::setInt("Last_Map", 9);
    EXPECT_EQ(db->GetLastMap(), 0);
    Prefs::setInt("Last_Level_Alliance", 180);
    EXPECT_EQ(db->GetLastLevel(), 0);
    // The current level is pulled back to the last one, 179, whereas a last played level out of
    // range starts again at 0.
    Prefs::setInt("Level_Alliance", 500);
    EXPECT_EQ(db->GetCurrentLevel(), 179);

    // Each call up to the comparison uses an index just outside its range, such as map 6, level 30
    // or level 180. A refused call must leave no trace in the store.
    const auto before = store();
    db->gainWeapon(-1);
    db->gainWeapon(25);
    db->setLevelStart(6, 0, 3);
    db->setLevelStart(0, 30, 3);
    db->SetLastMap(6);
    db->SetLastLevel(-1);
    db->SetCurrentLevel(180);
    db->setlastMapIndex(0, 30);
    db->SetStarsLightAlliance(180, 3);
    EXPECT_EQ(store(), before);
    EXPECT_EQ(db->GetStarsLightAlliance(-1), 0);

    db->gainWeapon(10);  // arsenal position 10 = slot 25
    EXPECT_EQ(Prefs::getInt("weapon25"), 1);
    EXPECT_EQ(db->weapons[25], 1);
}

TEST_F(ProfileTest, DeveloperUnlockOnlyInDeveloperBuilds) {
    // Earlier progress is seeded so that the test can tell whether the unlock wiped it or left it
    // alone.
    Prefs::setInt("ClimbFloor", 33);
    Prefs::setInt("weaponSkin16", 2);
    dataBase* db = makeProfile(true);
#ifdef VS_DEVELOPER
    EXPECT_EQ(db->gold, 9999999);
    EXPECT_EQ(Prefs::getInt("gold"), 9999999);
    for (int s = 16; s < 40; ++s) EXPECT_EQ(Prefs::getInt(dataBase::weaponKey(s)), 1) << s;
    EXPECT_EQ(Prefs::getInt("weapon0"), 0);  // arsenal position 4 is the grenade pack
    EXPECT_EQ(Prefs::getInt("Level_Alliance"), 179);
    EXPECT_EQ(db->weapons[4], 100);
    EXPECT_EQ(Prefs::getInt("weapon4"), 100);
    EXPECT_FALSE(Prefs::hasKey("ClimbFloor"));
    EXPECT_EQ(db->weaponSkin[16], 0);
    EXPECT_EQ(Prefs::getInt("UnLockClimb"), 1);  // the Climb lock reads it when it shows
#else
    // The flag was set here too, but without VS_DEVELOPER it has no effect: no gold is given and
    // the climb record stays.
    EXPECT_EQ(db->gold, 0);
    EXPECT_EQ(Prefs::getInt("ClimbFloor"), 33);
    EXPECT_FALSE(Prefs::hasKey("UnLockClimb"));
#endif
}

}  // namespace
}  // namespace game::test
