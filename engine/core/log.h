#pragma once
// Log output at three levels: to stderr, to an optional log file and to any
// registered listener.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

namespace log {

using Listener = std::function<void(LogLevel, const std::string&)>;

// Registers a listener; the returned id removes it again.
int addListener(Listener l);
void removeListener(int id);

// Messages below this level are not written to stderr (the log file and the
// listeners still get them).
void setStderrLevel(LogLevel level);
// Whether traces (see trace()) reach stderr at all; off by default.
void setStderrTraces(bool shown);

// Writes every line, whatever stderr shows, to a log file. The file at `path`
// from an earlier run moves to path.1 (path.1 to path.2, ...; `keep` older
// files are kept); when the file grows past `maxBytes` it is rotated the same
// way, so the whole log never takes more than (keep + 1) * maxBytes. Returns
// false (with a warning on stderr) when the file cannot be opened; logging
// goes on without it.
bool openFile(const std::filesystem::path& path, std::size_t maxBytes = 1 << 20, int keep = 3);
void closeFile();
// The open log file, or empty.
std::filesystem::path filePath();

void write(LogLevel level, const std::string& message);
// A trace: a component's running record of its own steps (an ad network's
// request trace, at the levels it chose). It reaches the log file and the
// listeners at its level like any line, and stderr only when traces are
// shown, so a working run keeps a quiet terminal.
void writeTrace(LogLevel level, const std::string& message);

template <typename... A>
std::string concat(A&&... parts) {
    std::ostringstream os;
    (os << ... << parts);
    return os.str();
}

template <typename... A>
void info(A&&... parts) { write(LogLevel::Info, concat(std::forward<A>(parts)...)); }
template <typename... A>
void warning(A&&... parts) { write(LogLevel::Warning, concat(std::forward<A>(parts)...)); }
template <typename... A>
void error(A&&... parts) { write(LogLevel::Error, concat(std::forward<A>(parts)...)); }
template <typename... A>
void trace(LogLevel level, A&&... parts) { writeTrace(level, concat(std::forward<A>(parts)...)); }

}  // namespace log
}  // namespace eng
