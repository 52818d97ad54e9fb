#pragma once
// Commands of the automation driver that other layers add (the game's
// "state", the battle's and the interface's commands). A handler returns the
// answer's result or throws DriverError for an error answer.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace eng {

struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
