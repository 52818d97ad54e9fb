#include "engine/core/json_record.h"

#include <algorithm>
#include <list>
#include <mutex>

namespace eng::json {

namespace {

// Start-up reads each data file more than once (the playability check, the
// loaders, the validator behind the data warnings): the last few large texts
// parsed are kept with their values, and the same text again is copied out
// rather than parsed. Compared byte for byte, so an edited file parses anew.
constexpr std::size_t kKeptMinBytes = 4096;
constexpr std::size_t kKeptMaxBytes = 4u << 20;
constexpr std::size_t kKeptTexts = 12;

struct Parsed {
    std::string text;
    nlohmann::json value;
};
std::mutex keptMutex;
std::list<Parsed>& kept() {
    static std::list<Parsed> list;  // newest first
    return list;
}

bool keepable(std::string_view text) {
    return text.size() >= kKeptMinBytes && text.size() <= kKeptMaxBytes;
}

bool findKept(std::string_view text, nlohmann::json& out) {
    std::lock_guard<std::mutex> lock(keptMutex);
    auto& list = kept();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->text != text) continue;
        list.splice(list.begin(), list, it);
        out = list.front().value;
        return true;
    }
    return false;
}

void keep(std::string_view text, const nlohmann::json& value) {
    std::lock_guard<std::mutex> lock(keptMutex);
    auto& list = kept();
    list.push_front({std::string(text), value});
    if (list.size() > kKeptTexts) list.pop_back();
}

}  // namespace

int nestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            depth = std::max(depth - 1, 0);
        }
    }
    return deepest;
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {
            // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either.
            const unsigned b = p[i + 1];
            if (len == 2) ok = c >= 0xC2;
            if (len == 3) ok = !(c == 0xE0 && b < 0xA0) && !(c == 0xED && b >= 0xA0);
            if (len == 4) ok = !(c == 0xF0 && b < 0x90) && !(c == 0xF4 && b >= 0x90) && c <= 0xF4;
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

bool parse(std::string_view text, nlohmann::json& out, std::string& error) {
    out = nullptr;
    if (const int depth = nestingDepth(text); depth > kMaxDepth) {
        error = "nested " + std::to_string(depth) + " levels deep, more than " + std::to_string(kMaxDepth);
        return false;
    }
    if (keepable(text) && findKept(text, out)) return true;
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        if (keepable(text)) keep(text, out);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // The message quotes the bytes last read, which may be part of a character.
        error = validUtf8(e.what());
    }
    out = nullptr;
    return false;
}

}  // namespace eng::json

namespace eng::json::detail {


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
