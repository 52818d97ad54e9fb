// What shows only on screen or in the speaker, read through the driver:
// sounds started, vibrations, the enemies' animator parameters and the
// battle's pools.
#include <gtest/gtest.h>

#include "driver_session.h"

using nlohmann::json;

TEST(Observability, SoundsAnimatorParametersAndPoolsShowThroughTheDriver) {
    DriverSession s;
    s.call("events");  // forget the start-up's
    s.call("start_level", {{"level", 1}});
    s.call("advance", {{"seconds", 5}});
    const json b = s.call("battle");
    ASSERT_TRUE(b["active"]);
    // Without this, an empty list would let the loop below pass with nothing checked.
    ASSERT_FALSE(b["enemies"].empty());
    for (const json& e : b["enemies"]) {
        ASSERT_TRUE(e["animator"].is_object()) << e;
        EXPECT_TRUE(e["animator"]["AniState"].is_number_integer()) << e;
        EXPECT_TRUE(e["animator"]["ShootDir"].is_number()) << e;
    }
    int live = 0;
    for (const auto& [name, pool] : b["pools"].items()) {
        EXPECT_GE(pool["live"].get<int>(), 0) << name;
        EXPECT_GE(pool["queued"].get<int>(), 0) << name;
        live += pool["live"].get<int>();
    }
    // The sum runs over all pools, not only those of soldiers, so it may exceed the number of
    // enemies but not fall below it: 8 enemies need at least 8 live objects.
    EXPECT_GE(live, static_cast<int>(b["enemies"].size())) << b["pools"] << ": the soldiers come from the pools";

    s.call("input", {{"set", {{"fireHold", true}}}, {"frames", 20}});
    s.call("frames", {{"n", 20}});
    const json e = s.call("events");
    EXPECT_FALSE(e["sounds"].empty()) << "the shots were heard";
    // Only the type is checked, as the number of vibrations is not fixed here.
    EXPECT_TRUE(e["vibrations"].is_number_integer());
    EXPECT_TRUE(e["costGold"].is_array());
    // No frames are requested between the two calls, so the second must find no new sounds and a
    // vibration count back at 0.
    const json again = s.call("events");
    EXPECT_TRUE(again["sounds"].empty()) << "each call reports what is new";
    EXPECT_EQ(again["vibrations"], 0);
}
