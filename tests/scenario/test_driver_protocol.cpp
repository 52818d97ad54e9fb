/*
 * Checks the driver's request and answer protocol from outside: frame and time counting, error
 * answers that leave the session usable, preferences that outlive a process, and scene and object
 * lookups. Each test starts its own strike process, so frame counts begin at 0 and no state
 * carries over unless a user folder is passed on.
 */
#include <gtest/gtest.h>

#include "driver_session.h"

using nlohmann::json;

TEST(DriverProtocol, AnswersCommandsAndSurvivesBadLines) {
    DriverSession s;
    json hello = s.request({{"cmd", "hello"}, {"id", 7}});
    EXPECT_EQ(hello["id"], 7);
    EXPECT_TRUE(hello["ok"]);
    EXPECT_EQ(hello["result"]["protocol"], 1);
    EXPECT_EQ(hello["result"]["frame"], 0);

    EXPECT_EQ(s.call("frames", {{"n", 30}})["frame"], 30);
    json adv = s.call("advance", {{"seconds", 1.0}});
    // One second adds 60 frames to the 30 already run, and 90 frames at 60 a second make the 1.5 s
    // checked next.
    EXPECT_EQ(adv["frame"], 90);
    EXPECT_NEAR(adv["time"].get<double>(), 1.5, 1e-4);

    // Malformed and unknown requests get error answers; the runner keeps going.
    for (const char* bad : {"{not json", "[1,2]", R"({"cmd":"no_such_command","id":"x"})", R"({"cmd":"frames"})",
                            R"({"cmd":"frames","n":-1})"}) {
        // Sent raw because request() could only produce well-formed JSON.
        json a = s.sendLine(bad);
        EXPECT_FALSE(a["ok"]) << bad;
        EXPECT_TRUE(a.contains("error")) << bad;
    }
    EXPECT_EQ(s.request({{"cmd", "no_such_command"}, {"id", "x"}})["id"], "x");
    // Still 90, so none of the refused requests ran a frame.
    EXPECT_EQ(s.call("hello")["frame"], 90);
}

TEST(DriverProtocol, PreferencesPersistAcrossRuns) {
    std::string dir;
    {
        DriverSession s;
        s.call("prefs_set", {{"key", "gold"}, {"value", 1234}});
        EXPECT_EQ(s.call("prefs_get", {{"key", "gold"}}), 1234);
        EXPECT_TRUE(s.call("prefs_get", {{"key", "missing"}}).is_null());
        // 1e12 does not fit a 32-bit integer and must be refused.
        EXPECT_FALSE(s.request({{"cmd", "prefs_set"}, {"key", "x"}, {"value", 1e12}})["ok"]);
        s.call("quit");
        EXPECT_EQ(s.finish(), 0);
        // Opened while s is still in scope, since its destructor deletes the folder, but after
        // finish(), so that the first process has ended.
        DriverSession again({"--user-dir", s.userDir()});
        EXPECT_EQ(again.call("prefs_all")["gold"], 1234);
        again.call("prefs_delete_all");
        EXPECT_TRUE(again.call("prefs_all").empty());
    }
}

TEST(DriverProtocol, ScenesAndObjects) {
    DriverSession s;
    json loaded = s.call("load_scene", {{"index", 8}});
    EXPECT_EQ(loaded["index"], 8);
    EXPECT_EQ(s.call("hello")["scene"]["index"], 8);
    EXPECT_FALSE(s.request({{"cmd", "load_scene"}, {"index", 99}})["ok"]);
    EXPECT_FALSE(s.call("find", {{"path", "No/Such/Object"}})["exists"]);
    EXPECT_FALSE(s.request({{"cmd", "get"}, {"path", "Nothing"}, {"component", "Transform"}, {"field", "position"}})["ok"]);
}
