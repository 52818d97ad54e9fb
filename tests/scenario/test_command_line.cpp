// The strike executable as a user meets it on the command line: bad options,
// --version, a missing data folder, and a demo whose terminal stays readable
// while the whole log goes to the log file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Result {
    // Stays -1 only when the process could not be started; a run killed by a signal gives 128 or
    // more.
    int exitCode = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
    // search in the caller.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    // The final newline adds no extra entry: "a\nb\n" gives two lines and empty text gives none,
    // while a last line without a newline still counts.
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// A scratch user folder, and the executable run with its output captured.
class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vs-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs strike to its end and returns its exit code and both output streams. Entries in env are
    // added to the inherited environment, and XDG_DATA_HOME points into dir, so the log lands
    // under the scratch folder and can be read back.
    Result strike(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        args.insert(args.begin(), VS_STRIKE_EXE);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The test's own entries come first because getenv normally returns the first match, so
        // they win over an inherited variable of the same name. The inherited XDG_DATA_HOME is
        // dropped below for the same reason: just one value may remain.
        std::vector<std::string> envStrings(env);
        envStrings.push_back("XDG_DATA_HOME=" + (dir / "xdg").string());
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) envStrings.push_back(*e);
        // Pointers are taken only once envStrings is complete; a later push_back could move the
        // strings and leave them dangling.
        std::vector<char*> envp;
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);

        // Output goes to files and not pipes, so a long output cannot fill a pipe and block the
        // child while the parent sits in waitpid. Each run truncates them, so a second run in the
        // same test starts empty.
        const std::string outFile = (dir / "out").string(), errFile = (dir / "err").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Result r;
        const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return r;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Follows the shell's convention: a run ended by signal 6 gives 134, which no test here
        // takes for an expected exit code.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = slurp(outFile);
        r.err = slurp(errFile);
        return r;
    }

    fs::path dir;
};

TEST_F(CommandLine, ABadCommandLineSaysWhatIsWrongOnOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{{{"--no-such-option"}, "unknown option --no-such-option"},
                                           {{"--headless", "--seed", "twelve"}, "--seed needs a whole number"},
                                           {{"--controls", "joystick"}, "--controls is touch or desktop"},
                                           {{"--bot", "--skill", "master"}, "--skill is novice or expert"},
                                           {{"--level"}, "--level needs a value"}}) {
        const Result r = strike(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_EQ(r.out, "");
        // An exact count of one also rules out a usage text or log lines printed beside the
        // message.
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("strike --help"), std::string::npos) << r.err;
    }
}

TEST_F(CommandLine, VersionNamesTheCommit) {
    const Result r = strike({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // regex_match must cover the whole output, so the newline is required and nothing may follow
    // it. "strike 1.2.3 (commit 0a1b2c3-modified)" passes, as does "unknown" in place of the hash.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("strike [0-9]+\\.[0-9]+\\.[0-9]+ \\(commit "
                                                    "([0-9a-f]{7,40}(-modified)?|unknown)\\)\n")))
        << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(CommandLine, MissingDataFailsWithOneClearLine) {
    // The missing folder is named once by option and once by the VS_DATA_DIR variable; both routes
    // must fail alike and put the path in the message.
    for (const auto& [args, env] : std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
             {{"--validate-data", "--data-dir", (dir / "nowhere").string()}, {}},
             {{"--headless", "--frames", "1"}, {"VS_DATA_DIR=" + (dir / "nowhere").string()}}}) {
        const Result r = strike(args, env);
        EXPECT_EQ(r.exitCode, 1);
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find((dir / "nowhere").string()), std::string::npos) << r.err;
    }
    // The reason is in the log file too.
    EXPECT_NE(slurp(dir / "xdg" / "veltrane-strike" / "strike.log").find("cannot start: "), std::string::npos);
}

TEST_F(CommandLine, VerboseShowsTheInformationLinesOnTheTerminal) {
    // This run has to come first: its log is the one that the verbose run moves aside to
    // strike.log.1, which the last check looks for.
    const Result quiet = strike({"--validate-data"});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("[info]"), std::string::npos) << quiet.err;

    const Result verbose = strike({"--validate-data", "--verbose"});
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_NE(verbose.err.find("[info] strike "), std::string::npos) << verbose.err;
    // Each run starts its own log; the one before is kept beside it.
    const fs::path log = dir / "xdg" / "veltrane-strike" / "strike.log";
    EXPECT_NE(slurp(log).find("[info] data folder "), std::string::npos);
    EXPECT_TRUE(fs::exists(log.string() + ".1"));
}

// One level: a line for it, where the log went, nothing else on the
// terminal; the log holds the information lines and the ad network's trace at
// its own level.
TEST_F(CommandLine, TheDemoPrintsALinePerLevelAndLogsTheRest) {
    const Result r = strike({"--demo", "--runs", "1", "--seed", "1", "--dt", "0.0333"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const fs::path log = dir / "xdg" / "veltrane-strike" / "strike.log";
    const std::vector<std::string> out = lines(r.out);
    // Stops the test here on a wrong count, since the checks below index out[0] to out[3].
    ASSERT_EQ(out.size(), 4u) << r.out;
    EXPECT_EQ(out[0], "Headless demo: the autopilot plays level 1");
    // The \1 repeats the first captured number, so kills must equal the total: "8/8 kills" matches
    // and "7/8 kills" does not. Seconds run from 00 to 59.
    EXPECT_TRUE(std::regex_match(out[1], std::regex("Level 1: won, ([0-9]+)/\\1 kills, [0-9]+:[0-5][0-9], [1-3] stars?")))
        << out[1];
    EXPECT_EQ(out[2], "Demo: 1 of 1 levels won");
    EXPECT_EQ(out[3], "Full log: " + log.string());

    const std::string text = slurp(log);
    EXPECT_NE(text.find("[info] "), std::string::npos);
    // An error-level line is expected in the log although stderr was checked to be empty above, so
    // it must reach the file without reaching the terminal.
    EXPECT_NE(text.find("[error] TAPSELL: "), std::string::npos);
}

}  // namespace
