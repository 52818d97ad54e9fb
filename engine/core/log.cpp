#include "engine/core/log.h"

#include <cstdio>
#include <map>
#include <vector>

namespace eng::log {
namespace {
struct State {
    std::map<int, Listener> listeners;
    int nextId = 1;
    LogLevel stderrLevel = LogLevel::Info;
    bool dispatching = false;
};
State& state() {
    static State s;
    return s;
}
const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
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

void write(LogLevel level, const std::string& message) {
    auto& s = state();
    if (level >= s.stderrLevel) std::fprintf(stderr, "[%s] %s\n", levelName(level), message.c_str());
    if (s.dispatching) return;  // a listener that logs must not recurse
    s.dispatching = true;
    auto copy = s.listeners;
    for (auto& [id, l] : copy) l(level, message);
    s.dispatching = false;
}

}  // namespace eng::log
