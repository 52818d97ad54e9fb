/*
 * Sends each message to stderr if its level allows, then to the log file if one is open, then to
 * the listeners. write() and writeTrace() differ only in their stderr test and both end in
 * dispatch(). Settings, listeners and the file share one State, created on first use; fileMutex is
 * held around each use of the file.
 */
#include "engine/core/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "engine/core/log_file.h"

namespace eng::log {
namespace {
struct State {
    std::map<int, Listener> listeners;
    // Ids only count up, so a removed listener's id is not handed out again.
    int nextId = 1;
    LogLevel stderrLevel = LogLevel::Info;
    bool stderrTraces = false;
    bool dispatching = false;
    LogFile file;
    std::mutex fileMutex;  // the audio thread may log too
};
// Never destroyed: static objects may still log while the program ends.
State& state() {
    static State* s = new State;
    return *s;
}
const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

// "2026-12-25 15:51:46.123" in UTC.
std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // gmtime_r fills the caller's tm, where gmtime would share one buffer between threads.
    gmtime_r(&secs, &tm);
    char buf[80];
    // tm_year counts from 1900 and tm_mon from 0: 126 and 11 print as 2026-12.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

void toFile(State& s, LogLevel level, const std::string& message) {
    // Locked before the timestamp is taken, so lines are stamped in the order they are written.
    std::lock_guard lock(s.fileMutex);
    if (s.file.isOpen()) s.file.writeLine(timestamp() + " [" + levelName(level) + "] " + message);
}

void dispatch(LogLevel level, const std::string& message, bool toStderr) {
    auto& s = state();
    if (toStderr) std::fprintf(stderr, "[%s] %s\n", levelName(level), message.c_str());
    toFile(s, level, message);
    // Comes after stderr and the file, so a message logged by a listener still reaches those two.
    if (s.dispatching) return;  // a listener that logs must not recurse
    s.dispatching = true;
    // A listener may add or remove listeners while it runs; the copy keeps this loop valid, and
    // one removed midway still gets this message.
    auto copy = s.listeners;
    for (auto& [id, l] : copy) l(level, message);
    s.dispatching = false;
}
}  // namespace

int addListener(Listener l) {
    auto& s = state();
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(l));
    return id;
}

void removeListener(int id) { state().listeners.erase(id); }

void setStderrLevel(LogLevel level) { state().stderrLevel = level; }

void setStderrTraces(bool shown) { state().stderrTraces = shown; }

bool openFile(const std::filesystem::path& path, std::size_t maxBytes, int keep) {
    auto& s = state();
    std::string error;
    bool ok;
    {
        std::lock_guard lock(s.fileMutex);
        ok = s.file.open(path, maxBytes, keep, error);
    }
    if (!ok) std::fprintf(stderr, "[warning] log: cannot write %s (%s); no log file this run\n", path.c_str(),
                          error.c_str());
    return ok;
}

void closeFile() {
    auto& s = state();
    std::lock_guard lock(s.fileMutex);
    s.file.close();
}

std::filesystem::path filePath() {
    auto& s = state();
    std::lock_guard lock(s.fileMutex);
    return s.file.isOpen() ? s.file.path() : std::filesystem::path();
}

// Levels compare by number: with the threshold at Warning (1), Info (0) stays off stderr and Error
// (2) shows.
void write(LogLevel level, const std::string& message) { dispatch(level, message, level >= state().stderrLevel); }

void writeTrace(LogLevel level, const std::string& message) {
    auto& s = state();
    // Showing traces does not lift the threshold: at Warning, an Info trace still skips stderr.
    dispatch(level, message, s.stderrTraces && level >= s.stderrLevel);
}

}  // namespace eng::log
