#include "engine/core/json_record.h"

namespace eng::json::detail {

bool parseText(std::string_view text, nlohmann::json& out, std::string& error) {
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
    }
    out = nullptr;
    return false;
}

double shortestDouble(float f) {
    if (!std::isfinite(f)) return f;
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = f;
    std::from_chars(buf, end, d);
    return d;
}

std::string mismatch(const char* what, const nlohmann::json& j) {
    std::string got = j.type_name();
    if (j.is_number() || j.is_boolean()) got += " " + j.dump();
    return std::string("expected ") + what + ", got " + got;
}

std::string dump(const nlohmann::ordered_json& j, bool pretty) {
    return j.dump(pretty ? 2 : -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace eng::json::detail
