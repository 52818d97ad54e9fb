#include "engine/core/methods.h"

#include <unordered_map>
#include <vector>

namespace eng {
namespace {
std::unordered_map<std::string, std::vector<Methods::Caller>>& table() {
    static std::unordered_map<std::string, std::vector<Methods::Caller>> t;
    return t;
}
}  // namespace

void Methods::add(const std::string& name, Caller caller) { table()[name].push_back(std::move(caller)); }

bool Methods::call(Component* c, const std::string& name, const MethodArg& arg) {
    auto it = table().find(name);
    if (it == table().end() || !c) return false;
    // The most recently registered caller that matches wins (one call per component).
    for (auto r = it->second.rbegin(); r != it->second.rend(); ++r)
        if ((*r)(c, arg)) return true;
    return false;
}

}  // namespace eng
