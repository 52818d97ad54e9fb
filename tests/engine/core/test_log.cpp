/*
 * These tests run the process-wide log against real files in a scratch folder. They cover the
 * log's outputs, which are the file, the terminal and the listeners, and check that the stderr
 * level and the trace switch limit the terminal alone. They also check how older files are
 * numbered, at open and when a file reaches its cap. The log's settings outlive a test, so the
 * fixture puts them back after each one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace fs = std::filesystem;
using eng::LogLevel;
namespace log = eng::log;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("vs-log-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The file is closed before its folder is deleted, and the level and trace switch go back
        // so the next test does not inherit them.
        log::closeFile();
        log::setStderrLevel(LogLevel::Info);
        log::setStderrTraces(false);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(LogTest, EarlierRunsMoveAsideAndTheOldestIsDropped) {
    const fs::path f = dir / "logs" / "strike.log";
    fs::create_directories(f.parent_path());
    std::ofstream(f) << "run 3\n";
    std::ofstream(f.string() + ".1") << "run 2\n";
    std::ofstream(f.string() + ".2") << "run 1\n";

    // The 1 MiB cap is far above what is written here, so the moves come from opening alone: run 3
    // goes to .1, run 2 to .2, and run 1 falls off because only two older files are kept.
    ASSERT_TRUE(log::openFile(f, 1 << 20, 2));
    EXPECT_EQ(log::filePath(), f);
    log::info("run 4 starts");
    EXPECT_NE(slurp(f).find("[info] run 4 starts"), std::string::npos);
    EXPECT_EQ(slurp(f.string() + ".1"), "run 3\n");
    EXPECT_EQ(slurp(f.string() + ".2"), "run 2\n");
    EXPECT_FALSE(fs::exists(f.string() + ".3"));
}

TEST_F(LogTest, ALongRunStaysWithinItsCap) {
    const fs::path f = dir / "strike.log";
    constexpr std::size_t cap = 256;
    ASSERT_TRUE(log::openFile(f, cap, 2));
    log::setStderrLevel(LogLevel::Error);
    for (int i = 0; i < 200; ++i) log::info("line ", i);
    log::closeFile();

    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        ++files;
        EXPECT_LE(fs::file_size(e.path()), cap) << e.path();
    }
    EXPECT_EQ(files, 3u);  // the current file and two older ones
    // Oldest to newest, the kept lines run on without a gap up to the last one.
    std::vector<int> numbers;
    for (const fs::path& p : {fs::path(f.string() + ".2"), fs::path(f.string() + ".1"), f}) {
        std::istringstream in(slurp(p));
        for (std::string line; std::getline(in, line);) numbers.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    }
    ASSERT_GE(numbers.size(), 6u);
    EXPECT_EQ(numbers.back(), 199);
    for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
}

TEST_F(LogTest, TheFileKeepsWhatTheTerminalLeavesOut) {
    const fs::path f = dir / "strike.log";
    ASSERT_TRUE(log::openFile(f));
    log::setStderrLevel(LogLevel::Warning);

    ::testing::internal::CaptureStderr();
    log::info("die sound");
    log::warning("a warning");
    // Error is above the Warning level, yet this stays off the terminal because traces have their
    // own switch. The parts are joined as they are, which is why the file shows two spaces after
    // the colon.
    log::trace(LogLevel::Error, "TAPSELL: ", " no ads available for banner");
    std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(terminal, "[warning] a warning\n");

    log::setStderrTraces(true);  // --verbose
    log::setStderrLevel(LogLevel::Info);
    ::testing::internal::CaptureStderr();
    log::trace(LogLevel::Info, "trace shown");
    terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(terminal, "[info] trace shown\n");

    const std::string text = slurp(f);
    for (const char* line : {"[info] die sound", "[warning] a warning",
                             "[error] TAPSELL:  no ads available for banner", "[info] trace shown"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(LogTest, AFileThatCannotBeOpenedLeavesLoggingWorking) {
    std::ofstream(dir / "not-a-folder") << "x";
    ::testing::internal::CaptureStderr();
    // The parent is a regular file, so no folder can be made there and the open has to fail.
    EXPECT_FALSE(log::openFile(dir / "not-a-folder" / "strike.log"));
    const std::string warned = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find("no log file this run"), std::string::npos);
    EXPECT_TRUE(log::filePath().empty());

    int seen = 0;
    // The listener holds a reference to a local, so it must be removed before the test returns.
    const int id = log::addListener([&](LogLevel, const std::string&) { ++seen; });
    log::setStderrLevel(LogLevel::Error);
    // Info is below the stderr level set above, but listeners are not filtered by it and the count
    // still reaches 1.
    log::info("still logged");
    log::removeListener(id);
    EXPECT_EQ(seen, 1);
}

}  // namespace
