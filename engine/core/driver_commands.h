#pragma once
// Commands of the automation driver that other layers add (the game's
// "state", the battle's and the interface's commands). A handler returns the
// answer's result or throws DriverError for an error answer.
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>

namespace eng {

struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole-number argument `key` of a request, which must lie in [lo, hi].
// A fraction, a string or a value out of range is an error answer naming the
// argument (never a wrapped or truncated number); an absent argument is an
// error too unless a default is given.
inline long long intArg(const nlohmann::json& req, const char* key, long long lo, long long hi,
                        std::optional<long long> def = std::nullopt) {
    const auto it = req.find(key);
    const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
    if (it == req.end()) {
        if (def) return *def;
        throw DriverError(std::string("missing \"") + key + "\"");
    }
    bool inRange = false;
    long long v = 0;
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        inRange = std::in_range<long long>(u) && static_cast<long long>(u) >= lo && static_cast<long long>(u) <= hi;
        v = inRange ? static_cast<long long>(u) : 0;
    } else if (it->is_number_integer()) {
        v = it->get<std::int64_t>();
        inRange = v >= lo && v <= hi;
    } else {
        throw DriverError(std::string("\"") + key + "\" must be a whole number in " + range);
    }
    if (!inRange) throw DriverError(std::string("\"") + key + "\" must be in " + range);
    return v;
}

class DriverCommands {
public:
    using Handler = std::function<nlohmann::json(const nlohmann::json& request)>;
    static void add(const std::string& name, Handler h) { table()[name] = std::move(h); }
    static const Handler* find(const std::string& name) {
        auto it = table().find(name);
        return it == table().end() ? nullptr : &it->second;
    }
    static std::map<std::string, Handler>& table() {
        static std::map<std::string, Handler> t;
        return t;
    }
};

}  // namespace eng
