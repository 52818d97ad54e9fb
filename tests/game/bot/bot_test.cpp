// The autopilot plays whole battles through the input record and the game's
// screens: every battle keeps the level's limits, a won battle goes on to the
// next level from the results screen, the profile's lifetime totals add up,
// and the same seed plays the same battles, frame by frame.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/bot_runner.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace {

// Runs the bot with its output captured; returns the exit code.
int runCaptured(const app::Options& o, std::string& out) {
    std::fflush(stdout);
    char path[] = "/tmp/vs-bot-out-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0) return -1;
    FILE* saved = stdout;
    FILE* f = ::fdopen(fd, "w+");
    stdout = f;
    int rc = app::runBot(o);
    std::fflush(f);
    stdout = saved;
    std::rewind(f);
    out.clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    ::unlink(path);
    return rc;
}

std::vector<std::string> summaries(const std::string& out) {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') v.push_back(line);
    return v;
}

app::Options botOptions(int level, int runs, unsigned long long seed) {
    app::Options o;
    o.headless = true;
    o.bot = true;
    o.level = level;
    o.runs = runs;
    o.seed = seed;
    o.dt = 1.0f / 30.0f;
    if (const char* l = std::getenv("VS_BOT_LEVEL")) o.level = std::atoi(l);
    if (const char* r = std::getenv("VS_BOT_RUNS")) o.runs = std::atoi(r);
    if (const char* s = std::getenv("VS_BOT_SEED")) o.seed = std::strtoull(s, nullptr, 10);
    if (const char* d = std::getenv("VS_BOT_DT")) o.dt = std::strtof(d, nullptr);
    return o;
}

TEST(Bot, BattlesKeepTheLevelsLimitsAndTheProfileAddsUp) {
    eng::log::setStderrLevel(eng::LogLevel::Error);
    std::string out;
    int rc = runCaptured(botOptions(1, 2, 1), out);
    std::printf("%s", out.c_str());
    EXPECT_EQ(rc, 0) << "a battle broke a rule or the totals differ";
    auto lines = summaries(out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"outcome\":\"win\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"then\":\"nextLevel\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"level\":2,"), std::string::npos) << "the next level, from the results screen";
    EXPECT_NE(lines.back().find("\"rulesKept\":true"), std::string::npos);
    EXPECT_NE(out.find("run 1 t=10s"), std::string::npos) << "a progress line per second";
}

// The "state run=R frame=F hash=H" lines, in order.
std::vector<std::string> stateHashes(const std::string& out) {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("state ", 0) == 0) v.push_back(line);
    return v;
}

// The battle state is hashed every 15 frames, so a divergence names its
// frame; then the whole output must match too. Battles cut short start the
// same level again, as from the home screen.
TEST(Bot, TheSameSeedPlaysTheSameBattles) {
    eng::log::setStderrLevel(eng::LogLevel::Error);
    app::Options o = botOptions(2, 2, 5);
    o.seconds = 10;
    o.stateHashEvery = 15;
    std::string a, b;
    ASSERT_EQ(runCaptured(o, a), 0);
    ASSERT_EQ(runCaptured(o, b), 0);
    const auto ha = stateHashes(a), hb = stateHashes(b);
    EXPECT_GE(ha.size(), 2u * 300 / 15) << "a hash every 15 frames of both 10 s battles at 30 frames a second";
    for (size_t i = 0; i < std::min(ha.size(), hb.size()); ++i)
        ASSERT_EQ(ha[i], hb[i]) << "the runs part here (the previous hash still matched)";
    EXPECT_EQ(ha.size(), hb.size());
    EXPECT_EQ(a, b);
    auto lines = summaries(a);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(lines[i].find("\"level\":2,"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find("\"outcome\":\"stopped\""), std::string::npos) << lines[i];
    }
}

// The novice is a different player from the expert: the same seed plays a
// different battle, it keeps the level's rules, and the first level is one a
// first-time player wins.
TEST(Bot, TheNoviceSkillPlaysItsOwnBattleAndWinsTheFirstLevel) {
    eng::log::setStderrLevel(eng::LogLevel::Error);
    app::Options o = botOptions(1, 1, 3);
    std::string expert, novice;
    ASSERT_EQ(runCaptured(o, expert), 0) << expert;
    o.skill = "novice";
    ASSERT_EQ(runCaptured(o, novice), 0) << novice;
    EXPECT_NE(novice.find("\"skill\":\"novice\""), std::string::npos) << novice;
    auto e = summaries(expert), n = summaries(novice);
    ASSERT_EQ(e.size(), 2u);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_NE(e[0], n[0]) << "the skill changes how the battle goes";
    EXPECT_NE(n[0].find("\"outcome\":\"win\""), std::string::npos) << n[0];
}

// A profile whose lifetime counters are near their maximum: they stop there,
// and the runner's totals check allows for it. Throwaway profile folders of
// runs that died are cleaned up, and a run's own goes at its end.
TEST(Bot, SaturatedLifetimeCountersStillAddUpAndScratchFoldersDoNotPileUp) {
    eng::log::setStderrLevel(eng::LogLevel::Error);
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/vs-bot-user-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path user = tmpl;
    ASSERT_TRUE(eng::Prefs::open((user / "prefs.db").string()));
    eng::Prefs::setInt("KillEnemyNum", INT32_MAX - 1);
    eng::Prefs::setInt("HeadShootNum", INT32_MAX);
    eng::Prefs::close();

    const fs::path stale = fs::temp_directory_path() / "strike-bot-999999999-dead00";
    const auto scratchCount = [] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            n += e.path().filename().string().rfind("strike-bot-" + std::to_string(::getpid()) + "-", 0) == 0;
        return n;
    };

    app::Options o = botOptions(1, 1, 1);
    o.userDir = user.string();
    eng::App::setPersistentDataPath(user);
    ASSERT_TRUE(eng::Prefs::open((user / "prefs.db").string()));
    std::string out;
    EXPECT_EQ(runCaptured(o, out), 0) << out;
    EXPECT_NE(out.find("\"outcome\":\"win\""), std::string::npos) << out;
    EXPECT_EQ(eng::Prefs::getInt("KillEnemyNum"), INT32_MAX);
    eng::Prefs::close();

    fs::create_directories(stale);
    o.userDir.clear();
    o.seconds = 2;
    EXPECT_EQ(runCaptured(o, out), 0) << out;
    EXPECT_FALSE(fs::exists(stale)) << "the folder of a process that is gone";
    EXPECT_EQ(scratchCount(), 0) << "this run's own folder went at its end";
    std::error_code ec;
    fs::remove_all(user, ec);
    fs::remove_all(stale, ec);
}

}  // namespace
