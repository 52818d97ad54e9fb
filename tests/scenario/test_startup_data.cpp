#include <gtest/gtest.h>

#include "driver_session.h"

// A fresh start grants the starting weapons and grenades, and the shared
// state and tables are readable through the driver.
TEST(StartupData, FreshStartGrantsAndLoadsTables) {
    DriverSession s;
    nlohmann::json prefs = s.call("prefs_all");
    EXPECT_EQ(prefs["weapon20"], 1);
    EXPECT_EQ(prefs["weapon24"], 1);
    EXPECT_EQ(prefs["weapon4"], 5);
    EXPECT_EQ(prefs["lastWeaponIndex"], 24);

    nlohmann::json state = s.call("state");
    EXPECT_EQ(state["tables"]["levelDataInfos"], 180);
    EXPECT_GE(state["tables"]["climbLevelInfos"], 100);
    EXPECT_EQ(state["tables"]["additionInfos"], 11);
    EXPECT_GE(state["tables"]["rewardInfos"], 4);
    EXPECT_FALSE(state["LastDataManager"]["bWin"]);
}
