// The autopilot plays whole battles through the input record: every battle
// keeps the level's limits, the profile's lifetime totals add up, and the
// same seed plays the same battle.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/bot_runner.h"
#include "engine/core/log.h"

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
    return o;
}

TEST(Bot, BattlesKeepTheLevelsLimitsAndTheProfileAddsUp) {
    eng::log::setStderrLevel(eng::LogLevel::Error);
    std::string out;
    int rc = runCaptured(botOptions(1, 3, 1), out);
    std::printf("%s", out.c_str());
    EXPECT_EQ(rc, 0) << "a battle broke a rule or the totals differ";
    auto lines = summaries(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"rulesKept\":true"), std::string::npos);
}

}  // namespace
