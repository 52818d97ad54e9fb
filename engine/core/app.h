#pragma once
// Application services: platform, data folders, links, quit, language,
// vibration and the mouse cursor. All static, main thread only.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Platform { LinuxDesktop, Android, Headless };

class App {
  public:
    // What the game runs on; set by the runner (the headless runner sets Headless).
    static Platform platform();
    static void setPlatform(Platform p);

    // Packaged read-only data folder. Until set, findDefaultDataPath("")
    // (./assets, with a warning, when that finds none).
    static std::filesystem::path dataPath();
    static void setDataPath(const std::filesystem::path& dir);
    // Where the packaged data may be, in order: $VS_DATA_DIR alone when set;
    // else <exe dir>/data (an unpacked folder), <exe dir>/VS_DATA_FROM_BIN
    // (the install prefix's share/veltrane-strike/data, wherever the prefix was
    // moved), then the source tree's assets folder, but only for a binary
    // inside this build tree. The exe is argv0 when it names a path, and the
    // running binary.
    static std::vector<std::filesystem::path> dataPathCandidates(std::string_view argv0);
    // $VS_DATA_DIR when set; else the first candidate that holds Data.json;
    // empty when none does.
    static std::filesystem::path findDefaultDataPath(std::string_view argv0);

    // Writable user data folder: $XDG_DATA_HOME/veltrane-strike, else
    // $HOME/.local/share/veltrane-strike, or what setPersistentDataPath gave
    // (--user-dir). Created on first use.
    static std::filesystem::path persistentDataPath();
    static void setPersistentDataPath(const std::filesystem::path& dir);

    // Opens an http, https or market link with the desktop's handler
    // (xdg-open, no shell); headless only logs it. Any other link is refused
    // with a warning. Returns true when the link was accepted and launched.
    static bool openURL(const std::string& url);
    // The scheme and form check openURL applies.
    static bool isAllowedURL(std::string_view url);
    // Last link openURL accepted (empty if none), for tests and the driver.
    static const std::string& lastOpenedURL();

    static void quit();
    static bool quitRequested();

    // Two- or three-letter language code ("fa", "en"; "zh-Hant" for
    // traditional Chinese), from setSystemLanguage (--lang) or else from
    // LC_ALL / LC_MESSAGES / LANG; "en" when none gives one.
    static std::string systemLanguage();
    // Accepts a code or locale name ("fa", "fa_IR.UTF-8"); empty clears it.
    static void setSystemLanguage(const std::string& language);
    // "fa_IR.UTF-8" -> "fa", "zh_TW" -> "zh-Hant"; "" for "C", "POSIX" or junk.
    static std::string languageFromLocale(std::string_view locale);

    // Device vibration: a logged no-op on the desktop.
    static void vibrate();
    // Vibrations asked for since the start of the run.
    static int vibrationCount();

    // Cursor state requested by the game; the windowed app applies it.
    static void setCursorLocked(bool locked);
    static bool cursorLocked();
    static void setCursorVisible(bool visible);
    static bool cursorVisible();

    // Back to the start-up state (for tests and restarts of the runner).
    static void reset();
};

}  // namespace eng
