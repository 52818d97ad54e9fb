#pragma once
// Log output at three levels, to stderr and to any registered listener.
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

// Messages below this level are not written to stderr (listeners still get them).
void setStderrLevel(LogLevel level);

void write(LogLevel level, const std::string& message);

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

}  // namespace log
}  // namespace eng
