/*
 * Exercises App's link opening, language choice, folder search and process-wide switches, then the
 * file helpers, against real environment variables, real files and a real child process. App keeps
 * its state in statics, so the fixture resets it before and after each test. The fixture also
 * makes a fresh temporary folder and sorts logged errors and warnings into two lists, whose sizes
 * the tests compare to prove that a failure was reported once, or not at all. Environment changes
 * have to go through the fixture's setEnv, or they leak into later tests.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/files.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;
using eng::App;
using eng::Platform;

namespace {

// A file that can't be opened reads as an empty string, so a test that must tell missing from
// empty has to check existence itself.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The parent folder must exist already: a failed open is silent here.
void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Directory iteration has no fixed order, so the names are sorted before tests compare them with a
// literal list. Subfolders are listed by name but not entered.
std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary folder, a log capture and environment variables restored on exit.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An earlier test in the same process may have changed the static state.
        App::reset();
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer
        // that is read back afterwards.
        std::string tmpl = (fs::temp_directory_path() / "vs-app-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The callback holds this, so it must be removed before the fixture dies. Messages of
        // other levels are dropped.
        listener = eng::log::addListener([this](eng::LogLevel l, const std::string& m) {
            if (l == eng::LogLevel::Error) errors.push_back(m);
            if (l == eng::LogLevel::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        // An empty optional means the variable did not exist before the test. It is unset again
        // rather than set to "", since code can tell the two apart.
        for (const auto& [name, value] : savedEnv) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        eng::log::removeListener(listener);
        App::reset();
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Sets a variable, or removes it when value is null. Just the first change of a name stores
    // the old value; otherwise a second change in one test would save the first one's value as the
    // original.
    void setEnv(const std::string& name, const char* value) {
        if (!savedEnv.count(name)) {
            // Copied into a string at once, because the pointer from getenv may go stale at the
            // next setenv.
            const char* old = std::getenv(name.c_str());
            savedEnv[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }
    fs::path dir;
    int listener = 0;
    std::vector<std::string> errors, warnings;
    std::map<std::string, std::optional<std::string>> savedEnv;
};

TEST_F(AppTest, OnlyHttpHttpsAndMarketLinksAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // Refused links fall into a few groups: another scheme, a scheme with nothing after it, a
    // missing "//", and a space or line break anywhere, even in front. The scheme is matched
    // without regard to case.
    const Case cases[] = {
        {"http://example.com", true},
        {"https://play.example.com/store/apps/details?id=com.veltrane.strike", true},
        {"market://details?id=com.veltrane.strike", true},
        {"HTTP://EXAMPLE.COM/", true},
        {"HtTpS://example.com#top", true},
        {"https://example.com/a?q=$(reboot);b='c'", true},  // passed as one argument, never to a shell
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"; rm -rf ~", false},
        {"", false},
        {"HTTP://", false},
        {"https:example.com", false},
        {"mailto:someone@example.com", false},
        {"xdg-open://x", false},
        {"-https://example.com", false},
        {"https://example.com/ --help", false},
        {"https://example.com/\nrm -rf /", false},
        {" https://example.com", false},
    };
    // Under Headless the outcome is read back through lastOpenedURL, so no xdg-open is needed.
    App::setPlatform(Platform::Headless);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each link, so the count below belongs to this link alone: one warning when
        // refused, none when allowed.
        warnings.clear();
        EXPECT_EQ(App::isAllowedURL(c.url), c.allowed);
        EXPECT_EQ(App::openURL(c.url), c.allowed);
        EXPECT_EQ(warnings.size(), c.allowed ? 0u : 1u);
        if (c.allowed) {
            EXPECT_EQ(App::lastOpenedURL(), c.url);
        }
    }
    // A refused link never reaches the log unescaped.
    for (const std::string& w : warnings) EXPECT_EQ(w.find('\n'), std::string::npos);
}

TEST_F(AppTest, DesktopLaunchesXdgOpenWithTheLinkAsOneArgumentAndNoShell) {
    // A stand-in xdg-open first on PATH records its arguments.
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    const fs::path script = bin / "xdg-open";
    // The script writes its argument count and first argument to "calls", then renames that to
    // "done". A rename shows the file complete or not at all, so the wait below can't read a
    // half-written line.
    spit(script, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" + (dir / "calls").string() + "\"\nmv \"" +
                     (dir / "calls").string() + "\" \"" + (dir / "done").string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    // The folder is put in front of the old PATH, not in its place, because the script still needs
    // to find mv.
    setEnv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str());
    App::setPlatform(Platform::LinuxDesktop);

    // A shell would expand $(...) and the backticks and create "pwned". ${IFS} stands for the
    // blank between touch and its path, since a literal space would get the link refused before
    // any launch.
    const std::string url =
        "https://example.com/a?q=$(touch${IFS}" + (dir / "pwned").string() + ");b=`id`&c='d'";
    EXPECT_FALSE(App::openURL("file:///etc/passwd"));
    ASSERT_TRUE(App::openURL(url));
    // The script runs as a separate process and may still be busy when openURL returns, so the
    // test polls for up to 20 seconds. The steady clock is immune to changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / "done") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The leading 1 is the argument count: the link arrived whole, with quotes, semicolon and
    // ampersand intact.
    EXPECT_EQ(slurp(dir / "done"), "1|" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    // The script sits in the "bin" subfolder, so a PATH of just the parent folder no longer
    // reaches it.
    setEnv("PATH", dir.string().c_str());  // no xdg-open anywhere
    EXPECT_FALSE(App::openURL("https://example.com"));
    // This one error comes from the failed launch; the refused file link and the successful launch
    // added none.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(AppTest, LanguageComesFromTheLocaleVariablesInPosixOrder) {
    // Region, charset and modifier are cut off and case is ignored, so "pt_BR.utf8@euro" gives
    // "pt". Chinese keeps its script: TW, HK or Hant give "zh-Hant", but an explicit Hans outranks
    // the region, as in "zh-Hans-TW". The old code "in" becomes "id". C, POSIX and text that is no
    // language code give an empty result.
    const std::pair<const char*, const char*> table[] = {
        {"fa_IR.UTF-8", "fa"},
        {"en_US", "en"},
        {"de", "de"},
        {"pt_BR.utf8@euro", "pt"},
        {"zh_CN.GB2312", "zh"},
        {"zh_TW.UTF-8", "zh-Hant"},
        {"zh-Hant", "zh-Hant"},
        {"zh_HK", "zh-Hant"},
        {"zh-Hans-TW", "zh"},
        {"in_ID", "id"},
        {"TR_tr", "tr"},
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
        {"e", ""},
        {"english", ""},
        {"12_34", ""},
    };
    for (const auto& [locale, code] : table) EXPECT_EQ(App::languageFromLocale(locale), code) << locale;

    // The machine running the test has its own locale, so all three variables are removed first.
    // With none set the answer is "en".
    setEnv("LC_ALL", nullptr);
    setEnv("LC_MESSAGES", nullptr);
    setEnv("LANG", nullptr);
    EXPECT_EQ(App::systemLanguage(), "en");
    // From here each variable added outranks the ones before it: LC_MESSAGES beats LANG, and a
    // non-empty LC_ALL beats both.
    setEnv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(App::systemLanguage(), "de");
    setEnv("LC_MESSAGES", "fa_IR.UTF-8");
    EXPECT_EQ(App::systemLanguage(), "fa");
    setEnv("LC_ALL", "");  // empty counts as unset
    EXPECT_EQ(App::systemLanguage(), "fa");
    // "C" names no language but is still a set value, so it ends the search: the result is the
    // default "en", not the "fa" of LC_MESSAGES.
    setEnv("LC_ALL", "C");
    EXPECT_EQ(App::systemLanguage(), "en");

    // A language set by hand goes through the same locale mapping and outranks the environment,
    // where LC_ALL is still "C".
    App::setSystemLanguage("ko_KR");  // --lang
    EXPECT_EQ(App::systemLanguage(), "ko");
    // Unusable text keeps the earlier choice and logs one warning.
    App::setSystemLanguage("not a language");
    EXPECT_EQ(App::systemLanguage(), "ko");
    EXPECT_EQ(warnings.size(), 1u);
    // An empty value drops the choice, so the environment decides again.
    App::setSystemLanguage("");
    EXPECT_EQ(App::systemLanguage(), "en");
}

TEST_F(AppTest, UserDataFolderFollowsXdgThenHomeAndIsCreated) {
    // Both variables are set, which shows that XDG_DATA_HOME wins over HOME.
    setEnv("XDG_DATA_HOME", (dir / "xdg").string().c_str());
    setEnv("HOME", (dir / "home").string().c_str());
    EXPECT_EQ(App::persistentDataPath(), dir / "xdg" / "veltrane-strike");
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "veltrane-strike"));

    // Starts the lookup afresh for the changed variable.
    App::reset();
    // The XDG rules accept absolute paths only, so a relative one is skipped and the folder under
    // HOME is used.
    setEnv("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(App::persistentDataPath(), dir / "home" / ".local" / "share" / "veltrane-strike");
    EXPECT_TRUE(fs::is_directory(App::persistentDataPath()));

    // A given folder is used as it is, without the game's name appended, and missing parents are
    // created too.
    App::setPersistentDataPath(dir / "custom" / "user");  // --user-dir
    EXPECT_EQ(App::persistentDataPath(), dir / "custom" / "user");
    EXPECT_TRUE(fs::is_directory(dir / "custom" / "user"));
}

TEST_F(AppTest, DataFolderIsFoundBesideTheBinaryThenUnderItsPrefix) {
    const fs::path prefix = dir / "moved-prefix";
    const fs::path exe = prefix / "bin" / "strike";
    const fs::path share = prefix / "share" / "veltrane-strike" / "data";
    const fs::path beside = prefix / "bin" / "data";
    fs::create_directories(exe.parent_path());
    // An empty file is enough, since the search works from the binary's path and does not run it.
    spit(exe, "");

    // The order of the search, for a binary outside the build tree.
    const auto candidates = App::dataPathCandidates(exe.string());
    // Returns a position in the candidate list, so comparing two results compares their priority.
    const auto at = [&](const fs::path& p) { return std::find(candidates.begin(), candidates.end(), p); };
    // Candidates have symbolic links resolved, and the temporary folder may lie behind one, so the
    // expected paths are resolved too.
    const fs::path real = fs::canonical(prefix);
    ASSERT_NE(at(real / "bin" / "data"), candidates.end());
    EXPECT_LT(at(real / "bin" / "data"), at(real / "share" / "veltrane-strike" / "data"));

    // A folder counts when it holds the data; the first that does wins.
    fs::create_directories(share);
    // The folder exists but is still empty. What is found instead depends on where the test runs,
    // so the check only rules this folder out.
    EXPECT_NE(App::findDefaultDataPath(exe.string()), fs::canonical(share));
    spit(share / "Data.json", "{}");
    EXPECT_EQ(App::findDefaultDataPath(exe.string()), fs::canonical(share));
    // The share folder still holds its data, so this shows that the folder beside the binary comes
    // first.
    fs::create_directories(beside);
    spit(beside / "Data.json", "{}");
    EXPECT_EQ(App::findDefaultDataPath(exe.string()), fs::canonical(beside));

    // $VS_DATA_DIR is taken as given, even when it holds nothing.
    setEnv("VS_DATA_DIR", (dir / "from-env").string().c_str());
    // The variable replaces the whole list instead of adding to it, and its path comes back
    // unresolved although no such folder exists.
    EXPECT_EQ(App::dataPathCandidates(exe.string()), std::vector<fs::path>{dir / "from-env"});
    EXPECT_EQ(App::findDefaultDataPath(exe.string()), dir / "from-env");
    setEnv("VS_DATA_DIR", nullptr);

    // A path set by hand is returned unchanged too, with no check that it exists.
    App::setDataPath(dir / "given");
    EXPECT_EQ(App::dataPath(), dir / "given");
}

TEST_F(AppTest, ABinaryOfTheBuildTreeFallsBackToTheCheckoutsData) {
    // This test runs from the build tree; an installed binary never gets here (see the install test).
    const auto own = App::dataPathCandidates("");
    // Calling back() on an empty vector is undefined, so the test must stop here.
    ASSERT_FALSE(own.empty());
    // The checkout comes last, so data nearer the binary is preferred.
    EXPECT_EQ(own.back(), fs::path(VS_TEST_ASSETS));
    EXPECT_EQ(App::findDefaultDataPath(""), fs::path(VS_TEST_ASSETS));
}

TEST_F(AppTest, ResetRestoresTheStartUpState) {
    App::setPlatform(Platform::Headless);
    App::quit();
    App::setCursorLocked(true);
    App::setCursorVisible(false);
    App::vibrate();
    // Checked before the reset as well: if the setters did nothing, the checks after it would pass
    // without proving anything.
    EXPECT_TRUE(App::quitRequested());
    EXPECT_TRUE(App::cursorLocked());
    EXPECT_FALSE(App::cursorVisible());
    App::reset();
    EXPECT_EQ(App::platform(), Platform::LinuxDesktop);
    EXPECT_FALSE(App::quitRequested());
    EXPECT_FALSE(App::cursorLocked());
    EXPECT_TRUE(App::cursorVisible());
}

// ---- files ------------------------------------------------------------------

using FilesTest = AppTest;

TEST_F(FilesTest, ReadTextReadsBytesExactlyAndReportsOnlyRealErrors) {
    // The length is given because the text holds a zero byte, where a plain literal would end. The
    // line break and the byte 0xff catch any newline or encoding conversion.
    const std::string bytes("a\0b\r\n\xff", 6);
    spit(dir / "f", bytes);
    EXPECT_EQ(eng::files::readText(dir / "f"), bytes);
    // A missing file is an ordinary answer and logs nothing, while a folder in place of a file is
    // an error and logs one.
    EXPECT_EQ(eng::files::readText(dir / "missing"), std::nullopt);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(eng::files::readText(dir), std::nullopt);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(eng::files::exists(dir / "f"));
    EXPECT_FALSE(eng::files::exists(dir / "missing"));
}

TEST_F(FilesTest, AtomicWriteReplacesAndKeepsPermissions) {
    const fs::path f = dir / "Reward.json";
    ASSERT_TRUE(eng::files::writeTextAtomic(f, "first"));
    EXPECT_EQ(slurp(f), "first");
    // A new file gets mode 0644.
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write |
                                                                fs::perms::group_read |
                                                                fs::perms::others_read);
    // Narrowed to 0600 to show that replacing a file keeps the mode it had instead of going back
    // to 0644.
    fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write);
    // Empty text makes an empty file; it does not remove the file.
    ASSERT_TRUE(eng::files::writeTextAtomic(f, ""));
    EXPECT_EQ(slurp(f), "");
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"Reward.json"});  // no temporary left behind
    EXPECT_TRUE(errors.empty());
}

TEST_F(FilesTest, FailedAtomicWritesLeaveTheOldFile) {
    // Missing folder, and a target that is a folder (the rename fails).
    EXPECT_FALSE(eng::files::writeTextAtomic(dir / "no" / "such" / "Reward.json", "x"));
    // The write does not create missing parent folders.
    EXPECT_FALSE(fs::exists(dir / "no"));
    fs::create_directories(dir / "target" / "child");
    EXPECT_FALSE(eng::files::writeTextAtomic(dir / "target", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "target" / "child"));
    // The failed rename left no temporary file beside the target.
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"target"});
    EXPECT_EQ(errors.size(), 2u);

    // The write itself fails part-way (file size limit, like a full disk).
    const fs::path f = dir / "save.json";
    spit(f, "old content");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write call return an error instead.
    auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. An unprivileged process can raise that again up to the hard
    // limit, but could not restore a lowered hard limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100000 bytes run past the 4096 allowed. The result is stored and checked later, because the
    // test's own output may go to a file and must not be written under the limit.
    const bool ok = eng::files::writeTextAtomic(f, std::string(100000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(slurp(f), "old content");
    // The half-written temporary file is gone as well; "target" is left from the first part.
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"save.json", "target"}));
}

TEST_F(FilesTest, AtomicWriteIntoAReadOnlyFolderFailsCleanly) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    const fs::path f = dir / "ro" / "save.json";
    fs::create_directories(f.parent_path());
    spit(f, "old");
    // Without write permission no file can be created or renamed in the folder, though the old one
    // stays readable.
    fs::permissions(f.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(eng::files::writeTextAtomic(f, "new"));
    // Write permission has to return before the teardown, which otherwise could not delete the
    // file inside.
    fs::permissions(f.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(slurp(f), "old");
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
