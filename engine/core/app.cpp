/*
 * Implements the App services on top of one process-wide State object, which the static methods
 * read and change without locking. A folder set explicitly wins; otherwise the first request works
 * one out from the environment or the executable's location and keeps it. Links pass a check of
 * scheme and form before a child process is started, and its pid is kept in State so that a later
 * call can collect it. Cursor, vibration and quit calls just record what was asked, for the rest
 * of the program to query.
 */
#include "engine/core/app.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

extern char** environ;

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppFolder = "veltrane-strike";

struct State {
#ifdef __ANDROID__
    Platform platform = Platform::Android;
#else
    Platform platform = Platform::LinuxDesktop;
#endif
    std::optional<fs::path> dataPath;
    std::optional<fs::path> userPath;
    // While false, persistentDataPath tries to create the folder. It turns true once creation
    // succeeds and false again when the path is replaced.
    bool userPathReady = false;
    std::string language;  // override; empty = from the environment
    std::string lastURL;
    bool quit = false;
    bool cursorLocked = false;
    int vibrations = 0;
    bool cursorVisible = true;
    std::vector<pid_t> children;  // launched link handlers not yet reaped
};

State& state() {
    static State s;
    return s;
}

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool allAlpha(std::string_view s) {
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return !s.empty();
}

// A link as it may appear in a log line: control bytes escaped, length capped.
std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s.substr(0, 200)) {
        if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > 200) out += "...";
    return out;
}

// waitpid returns 0 only for a child still running, so that pid stays; one that was just
// collected, or can no longer be waited for, is dropped. WNOHANG keeps this from blocking.
void reapChildren(State& s) {
    std::erase_if(s.children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Starts "xdg-open url" directly (no shell). Its stdin is /dev/null and its
// stdout goes to our stderr, so it can neither eat nor pollute the driver's
// stdin/stdout protocol.
bool spawnOpener(State& s, const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawnattr_init(&attr);
    // A spawned program inherits blocked and ignored signals. The empty mask and the default
    // actions keep what this process blocks, or ignores among the listed signals, from affecting
    // the opener; both flags are needed for these attributes to take effect.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, prog.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        log::error("app: could not start xdg-open for ", url, ": ", std::strerror(rc));
        return false;
    }
    s.children.push_back(pid);
    return true;
}

}  // namespace

Platform App::platform() {
    return state().platform;
}

void App::setPlatform(Platform p) {
    state().platform = p;
}

fs::path App::dataPath() {
    State& s = state();
    // Looked up once and then kept, fallback included: a later change of VS_DATA_DIR has no effect
    // until the path is set or the state is reset.
    if (!s.dataPath) {
        s.dataPath = findDefaultDataPath("");
        if (s.dataPath->empty()) {
            log::warning("app: no packaged data folder found (set VS_DATA_DIR); using ./assets");
            s.dataPath = fs::path("assets");
        }
    }
    return *s.dataPath;
}

void App::setDataPath(const fs::path& dir) {
    state().dataPath = dir;
}

std::vector<fs::path> App::dataPathCandidates(std::string_view argv0) {
    const std::string env = envValue("VS_DATA_DIR");
    if (!env.empty()) return {fs::path(env)};

    // The binary as started (argv0, when it names a path) and as the system
    // reports it; both with symlinks resolved.
    std::vector<fs::path> exes;
    std::error_code ec;
    if (argv0.find('/') != std::string_view::npos) {
        const fs::path p = fs::weakly_canonical(fs::absolute(fs::path(argv0), ec), ec);
        if (!ec) exes.push_back(p);
    }
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && (exes.empty() || exes.front() != self)) exes.push_back(self);

    std::vector<fs::path> out;
    for (const fs::path& exe : exes) out.push_back(exe.parent_path() / "data");
    for (const fs::path& exe : exes) out.push_back((exe.parent_path() / VS_DATA_FROM_BIN).lexically_normal());
#if defined(VS_SOURCE_ASSETS) && defined(VS_BUILD_TREE)
    // The source tree's data only serves binaries of this build tree: an
    // installed or copied binary never reads the checkout it was built from.
    const fs::path tree = fs::path(VS_BUILD_TREE).lexically_normal();
    for (const fs::path& exe : exes) {
        // A path outside the tree comes out starting with "..": against /b/t, /b/t/bin/x gives
        // bin/x and passes, while /opt/x gives ../../opt/x and does not. One match is enough, as
        // the added entry is the same for both executables.
        const auto rel = exe.lexically_normal().lexically_relative(tree);
        if (!rel.empty() && *rel.begin() != "..") {
            out.push_back(fs::path(VS_SOURCE_ASSETS));
            break;
        }
    }
#endif
    return out;
}

fs::path App::findDefaultDataPath(std::string_view argv0) {
    const std::vector<fs::path> candidates = dataPathCandidates(argv0);
    // With the variable set the list has exactly one entry, which is returned without looking for
    // Data.json, so an explicit choice is not replaced by another folder.
    if (!envValue("VS_DATA_DIR").empty()) return candidates.front();
    std::error_code ec;
    for (const fs::path& dir : candidates)
        if (fs::is_regular_file(dir / "Data.json", ec)) return dir;
    return {};
}

fs::path App::persistentDataPath() {
    State& s = state();
    if (!s.userPath) {
        const std::string xdg = envValue("XDG_DATA_HOME");
        const std::string home = envValue("HOME");
        // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification asks, and
        // HOME is tried next.
        if (!xdg.empty() && fs::path(xdg).is_absolute()) {
            s.userPath = fs::path(xdg) / kAppFolder;
        } else if (!home.empty()) {
            s.userPath = fs::path(home) / ".local" / "share" / kAppFolder;
        } else {
            std::error_code ec;
            s.userPath = fs::temp_directory_path(ec) / kAppFolder;
            log::warning("app: neither XDG_DATA_HOME nor HOME is set; user data goes to ",
                         s.userPath->string());
        }
    }
    // After a failed creation the flag stays false, so the next call tries again. The path is
    // returned either way, so callers must still expect writes to fail.
    if (!s.userPathReady) {
        std::error_code ec;
        fs::create_directories(*s.userPath, ec);
        if (ec)
            log::error("app: cannot create the user data folder ", s.userPath->string(), ": ", ec.message());
        s.userPathReady = !ec;
    }
    return *s.userPath;
}

void App::setPersistentDataPath(const fs::path& dir) {
    State& s = state();
    s.userPath = dir;
    s.userPathReady = false;
}

bool App::isAllowedURL(std::string_view url) {
    if (url.empty() || url.size() > 8192) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;  // no blanks or control bytes anywhere
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    // "scheme://" followed by a non-empty host (market: "market://details?id=...").
    const std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return false;
    // The host ends at the first slash, question mark or hash, or at the end of the text, where
    // substr cuts the oversized count. For //a.b/c the search stops at 5 and the host is the 3
    // characters a.b; for ///x it stops at 2 and the empty host is refused.
    const std::string_view host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    return !host.empty();
}

bool App::openURL(const std::string& url) {
    State& s = state();
    if (!isAllowedURL(url)) {
        log::warning("app: refused to open '", printable(url),
                     "': only http, https and market links are opened");
        return false;
    }
    if (s.platform == Platform::Headless) {
        s.lastURL = url;
        log::info("app: open URL (headless, not launched): ", url);
        return true;
    }
    // Finished handlers are collected before the next launch, so they do not pile up as zombies
    // over a long run.
    reapChildren(s);
    if (!spawnOpener(s, url)) return false;
    s.lastURL = url;
    log::info("app: opening ", url);
    return true;
}

// The reference points into the shared state, so its text changes with the next accepted link or a
// reset; copy it to keep it.
const std::string& App::lastOpenedURL() {
    return state().lastURL;
}

void App::quit() {
    State& s = state();
    if (!s.quit) log::info("app: quit requested");
    s.quit = true;
}

bool App::quitRequested() {
    return state().quit;
}

std::string App::languageFromLocale(std::string_view locale) {
    // language[_TERRITORY][.codeset][@modifier], or a tag like "zh-Hant-TW".
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        // When no separator is left, end - start is huge and substr takes the rest. One part is
        // pushed even for empty input, so parts.front() below is valid.
        const auto end = base.find_first_of("_-", start);
        parts.push_back(base.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const std::string_view lang = parts.front();
    if (lang.size() < 2 || lang.size() > 3 || !allAlpha(lang)) return {};
    std::string code = lower(lang);
    if (code == "in") code = "id";  // older codes still reported by some systems
    if (code == "iw") code = "he";
    if (code == "zh") {
        // The first script or region that decides wins: zh_HK gives zh-Hant, zh-Hans-HK stops at
        // hans and gives zh, and zh_CN matches nothing and gives zh.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string p = lower(parts[i]);
            if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return "zh-Hant";
            if (p == "hans") break;
        }
    }
    return code;
}

std::string App::systemLanguage() {
    const State& s = state();
    if (!s.language.empty()) return s.language;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string v = envValue(var);
        // An empty variable counts as unset. One with an unusable value still ends the search:
        // LC_ALL=C with LANG=fa_IR gives en, not fa.
        if (v.empty()) continue;
        const std::string code = languageFromLocale(v);
        return code.empty() ? "en" : code;  // the first variable set decides, as in POSIX
    }
    return "en";
}

void App::setSystemLanguage(const std::string& language) {
    State& s = state();
    if (language.empty()) {
        s.language.clear();
        return;
    }
    // Stored in normalised form, so fa_IR.UTF-8 is kept as fa. A value that yields no code returns
    // before the stored override is touched.
    const std::string code = languageFromLocale(language);
    if (code.empty()) {
        log::warning("app: '", printable(language), "' is not a language code; keeping the system language");
        return;
    }
    s.language = code;
}

void App::vibrate() {
    ++state().vibrations;
    log::info("app: vibrate (no vibration on this platform)");
}

int App::vibrationCount() {
    return state().vibrations;
}

void App::setCursorLocked(bool locked) {
    state().cursorLocked = locked;
}

bool App::cursorLocked() {
    return state().cursorLocked;
}

void App::setCursorVisible(bool visible) {
    state().cursorVisible = visible;
}

bool App::cursorVisible() {
    return state().cursorVisible;
}

void App::reset() {
    State& s = state();
    reapChildren(s);
    // The pids must outlive the reset: the fresh State has an empty list, and handlers still
    // running could then no longer be collected.
    std::vector<pid_t> children = std::move(s.children);
    s = State{};
    s.children = std::move(children);
}

}  // namespace eng
