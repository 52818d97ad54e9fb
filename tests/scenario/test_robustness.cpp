// Bad input from a tester's script or a broken installation: the driver
// answers every line with valid JSON and keeps going, numbers out of range
// are refused instead of wrapped, a refused preference write is reported,
// and data the game cannot play with ends the run with one clear line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver_session.h"

extern char** environ;

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(Robustness, EveryBadLineGetsAValidErrorAnswer) {
    DriverSession s;
    const std::vector<std::string> lines = {
        "\xc3\xa9",                                           // a non-ASCII character outside a string
        "\xff",                                               // a byte that is never UTF-8
        "{\"cmd\":\"hello\",\xc3}",                           // half a character inside an object
        R"({"cmd":"find","path":")" "\xff\xfe" R"("})",      // not UTF-8 inside a string
        R"({"cmd":"hello","id":)" + nested(100000) + "}",    // nested far too deep
        R"({"cmd":"set","path":"x","component":"Transform","field":"position","value":)" + nested(5000) + "}",
        R"({"cmd":"no_such","id":")" "\xe2\x82" R"("})",      // an id that is not UTF-8
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line.substr(0, 40)));
        json a;
        ASSERT_NO_THROW(a = s.sendLine(line)) << "the answer is not valid JSON, or the driver ended";
        EXPECT_FALSE(a["ok"]);
        EXPECT_TRUE(a["error"].is_string());
    }
    // Shallow nesting is still fine.
    EXPECT_EQ(s.request({{"cmd", "hello"}, {"id", json::parse(nested(20))}})["id"], json::parse(nested(20)));
    EXPECT_EQ(s.call("hello")["frame"], 0);
}

TEST(Robustness, NumbersOutsideTheirRangeAreRefused) {
    DriverSession s;
    const std::vector<json> requests = {
        {{"cmd", "start_level"}, {"level", 4294967297LL}},
        {{"cmd", "start_level"}, {"level", 1.5}},
        {{"cmd", "load_scene"}, {"index", 4294967298LL}},
        {{"cmd", "frames"}, {"n", 100.9}},
        {{"cmd", "frames"}, {"n", "10"}},
        {{"cmd", "frames"}, {"n", 18446744073709551615ULL}},
        {{"cmd", "advance"}, {"seconds", 3601}},
        {{"cmd", "advance"}, {"seconds", 1e300}},
        {{"cmd", "touch"}, {"phase", "began"}, {"finger", 4294967296LL}, {"x", 1}, {"y", 1}},
        {{"cmd", "touch"}, {"phase", "began"}, {"x", 1e300}, {"y", 1}},
        {{"cmd", "prefs_set"}, {"key", "gold"}, {"value", 4294967297LL}},
        {{"cmd", "seed"}, {"value", -1}},
    };
    for (const json& r : requests) {
        SCOPED_TRACE(r.dump());
        const json a = s.request(r);
        EXPECT_FALSE(a["ok"]);
    }
    // Nothing ran: a refused advance is refused before its frames.
    EXPECT_EQ(s.call("hello")["frame"], 0);
    EXPECT_EQ(s.call("hello")["scene"]["index"], 0);
    EXPECT_NE(s.call("prefs_get", {{"key", "gold"}}), 1) << "4294967297 must not wrap to 1";
    EXPECT_EQ(s.call("frames", {{"n", 216000 / 3600}})["frame"], 60);
}

// Another process holds the profile's database for a while.
TEST(Robustness, APreferenceWriteTheDatabaseRefusesIsReportedAndSavedLater) {
    std::string dir;
    {
        DriverSession s;
        s.call("prefs_set", {{"key", "gold"}, {"value", 1}});
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open((fs::path(s.userDir()) / "prefs.db").c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const json refused = s.request({{"cmd", "prefs_set"}, {"key", "gold"}, {"value", 2}});
        EXPECT_FALSE(refused["ok"]);
        EXPECT_NE(refused.value("error", "").find("not saved"), std::string::npos) << refused;
        EXPECT_EQ(s.call("prefs_get", {{"key", "gold"}}), 2) << "the game goes on with the value";
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        EXPECT_TRUE(s.request({{"cmd", "prefs_set"}, {"key", "kills"}, {"value", 3}})["ok"]);
        s.call("quit");
        EXPECT_EQ(s.finish(), 0);
        DriverSession again({"--user-dir", s.userDir()});
        const json all = again.call("prefs_all");
        EXPECT_EQ(all["gold"], 2);
        EXPECT_EQ(all["kills"], 3);
    }
}

struct StrikeRun {
    int status = -1;
    std::string err;
};

// Runs strike with args (stdin empty), returning its exit status and stderr.
StrikeRun runStrike(const std::vector<std::string>& extra) {
    char errPath[] = "/tmp/vs-strike-err-XXXXXX";
    const int errFd = mkstemp(errPath);
    std::vector<std::string> args = {VS_STRIKE_EXE};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    pid_t pid = 0;
    StrikeRun r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&fa);
    close(errFd);
    std::ifstream in(errPath);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    unlink(errPath);
    return r;
}

TEST(Robustness, DataTheGameCannotPlayWithEndsTheRunWithOneClearLine) {
    char tmpl[] = "/tmp/vs-nodata-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    fs::create_directories(root / "user");
    fs::create_directories(root / "empty");
    std::ofstream(root / "empty" / "Data.json") << "";
    fs::create_directories(root / "nolevels");
    std::ofstream(root / "nolevels" / "Data.json") << R"({"TemplateLevel": []})";
    struct Case {
        fs::path data;
        const char* names;  // what the line must name
    };
    const std::vector<Case> cases = {
        {root / "nonexistent", "nonexistent"},
        {root / "empty", "Data.json"},
        {root / "nolevels", "Data.json"},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"--demo", "--driver"}) {
            SCOPED_TRACE(c.data.string() + " " + mode);
            const StrikeRun r = runStrike({"--headless", mode, "--data-dir", c.data.string(), "--user-dir",
                                     (root / "user").string()});
            EXPECT_EQ(r.status, 1);
            // One line, naming what is missing or broken.
            ASSERT_EQ(r.err.rfind("strike: ", 0), 0u) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
