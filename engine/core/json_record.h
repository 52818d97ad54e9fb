#pragma once
// Maps plain record structs to and from JSON by member name.
//
// A record declares its members once, at namespace scope after the struct:
//
//     struct Row { int id = 0; float hp = 1.0f; std::string name; std::vector<Inner> list; };
//     VS_JSON_RECORD(Row, id, hp, name, list)
//
// Member names match JSON names exactly (case-sensitive). Supported member
// types: bool, integers, float/double, std::string, other records, and
// std::vector of any of these. Reading: a missing member keeps its current
// (default) value, unknown JSON members are ignored, and a member of the
// wrong type rejects the whole record with an error naming the member
// ("list[2].hp"). An integer member accepts 3 or 3.0 but not 3.5; a real
// member accepts any number; flags take only true/false. Writing puts the
// members in declared order. Nothing here throws.
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/log.h"

// ---- declaring a record ----------------------------------------------------

#define VS_JSON_RECORD(Type, ...)                                          \
    template <class VsRecord, class VsVisit>                               \
    requires std::same_as<std::remove_const_t<VsRecord>, Type>             \
    inline void vsJsonRecordVisit(VsRecord& vsRecord, VsVisit&& vsVisit) { \
        VS_JSON_RECORD_FOR_EACH(VS_JSON_RECORD_MEMBER, __VA_ARGS__)        \
    }

#define VS_JSON_RECORD_MEMBER(m) vsVisit(#m, vsRecord.m);

// Calls macro(x) for every further argument (up to about 80).
#define VS_JSON_RECORD_PARENS ()
#define VS_JSON_RECORD_EXPAND(...) \
    VS_JSON_RECORD_EXPAND4(VS_JSON_RECORD_EXPAND4(VS_JSON_RECORD_EXPAND4(__VA_ARGS__)))
#define VS_JSON_RECORD_EXPAND4(...) \
    VS_JSON_RECORD_EXPAND3(VS_JSON_RECORD_EXPAND3(VS_JSON_RECORD_EXPAND3(__VA_ARGS__)))
#define VS_JSON_RECORD_EXPAND3(...) \
    VS_JSON_RECORD_EXPAND2(VS_JSON_RECORD_EXPAND2(VS_JSON_RECORD_EXPAND2(__VA_ARGS__)))
#define VS_JSON_RECORD_EXPAND2(...) \
    VS_JSON_RECORD_EXPAND1(VS_JSON_RECORD_EXPAND1(VS_JSON_RECORD_EXPAND1(__VA_ARGS__)))
#define VS_JSON_RECORD_EXPAND1(...) __VA_ARGS__
#define VS_JSON_RECORD_FOR_EACH(macro, ...) \
    __VA_OPT__(VS_JSON_RECORD_EXPAND(VS_JSON_RECORD_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define VS_JSON_RECORD_FOR_EACH_STEP(macro, a, ...) \
    macro(a) __VA_OPT__(VS_JSON_RECORD_FOR_EACH_AGAIN VS_JSON_RECORD_PARENS(macro, __VA_ARGS__))
#define VS_JSON_RECORD_FOR_EACH_AGAIN() VS_JSON_RECORD_FOR_EACH_STEP

namespace eng::json {

// Deepest nesting of arrays and objects that parse() accepts. Our files nest a
// handful of levels; copying or printing a value nested far deeper would
// recurse past the end of the stack.
inline constexpr int kMaxDepth = 64;

// Parses text into out. Text that is not JSON or nests deeper than kMaxDepth
// leaves out null and fills error (always valid UTF-8, so it can go into an
// answer or a log as it is). Never throws.
bool parse(std::string_view text, nlohmann::json& out, std::string& error);

// How deeply text nests arrays and objects (brackets inside strings do not
// count), read without parsing.
int nestingDepth(std::string_view text);

// text with every byte that is not part of a well-formed UTF-8 sequence
// replaced by '?'.
std::string validUtf8(std::string_view text);

namespace detail {
struct NoVisit {
    template <class M>
    void operator()(const char*, M&) const {}
};
}  // namespace detail

// A type declared with VS_JSON_RECORD.
template <class T>
concept Record = requires(T& t, const T& c) {
    vsJsonRecordVisit(t, detail::NoVisit{});
    vsJsonRecordVisit(c, detail::NoVisit{});
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class>
inline constexpr bool kUnsupported = false;

// Writes a float as the shortest decimal that reads back as the same float.
double shortestDouble(float f);
// "expected <what>, got <kind of j>".
std::string mismatch(const char* what, const nlohmann::json& j);

inline bool fail(std::string& error, const std::string& where, const std::string& why) {
    error = "member '" + where + "': " + why;
    return false;
}

template <class T>
bool readRecord(const nlohmann::json& j, T& rec, const std::string& prefix, std::string& error);

template <class M>
bool readValue(const nlohmann::json& j, M& out, const std::string& where, std::string& error) {
    if constexpr (std::is_same_v<M, bool>) {
        if (!j.is_boolean()) return fail(error, where, mismatch("true or false", j));
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<M>) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (!std::in_range<M>(v))
                return fail(error, where, "integer " + std::to_string(v) + " out of range");
            out = static_cast<M>(v);
        } else if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (!std::in_range<M>(v))
                return fail(error, where, "integer " + std::to_string(v) + " out of range");
            out = static_cast<M>(v);
        } else if (j.is_number_float()) {
            const double d = j.get<double>();
            if (d != std::trunc(d)) return fail(error, where, mismatch("an integer", j));
            // Whole doubles in [-2^63, 2^63) convert exactly to int64.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) ||
                !std::in_range<M>(static_cast<std::int64_t>(d)))
                return fail(error, where, "integer " + j.dump() + " out of range");
            out = static_cast<M>(static_cast<std::int64_t>(d));
        } else {
            return fail(error, where, mismatch("an integer", j));
        }
    } else if constexpr (std::is_floating_point_v<M>) {
        if (!j.is_number()) return fail(error, where, mismatch("a number", j));
        const double d = j.get<double>();
        if constexpr (std::is_same_v<M, float>) {
            // Anything below FLT_MAX + half an ulp still rounds to a finite float.
            constexpr double limit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
            if (!(std::abs(d) < limit)) return fail(error, where, "number " + j.dump() + " out of range");
        }
        out = static_cast<M>(d);
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (!j.is_string()) return fail(error, where, mismatch("a string", j));
        out = j.get_ref<const std::string&>();
    } else if constexpr (IsVector<M>::value) {
        if (!j.is_array()) return fail(error, where, mismatch("an array", j));
        M list;
        list.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename M::value_type e{};
            if (!readValue(j[i], e, where + "[" + std::to_string(i) + "]", error)) return false;
            list.push_back(std::move(e));
        }
        out = std::move(list);
    } else if constexpr (Record<M>) {
        if (!j.is_object()) return fail(error, where, mismatch("an object", j));
        return readRecord(j, out, where, error);
    } else {
        static_assert(kUnsupported<M>, "unsupported JSON record member type");
    }
    return true;
}

template <class T>
bool readRecord(const nlohmann::json& j, T& rec, const std::string& prefix, std::string& error) {
    bool ok = true;
    vsJsonRecordVisit(rec, [&](const char* name, auto& member) {
        if (!ok) return;
        const auto it = j.find(name);
        if (it == j.end()) return;  // missing: keep the default
        ok = readValue(*it, member, prefix.empty() ? std::string(name) : prefix + "." + name, error);
    });
    return ok;
}

template <class M>
nlohmann::ordered_json writeValue(const M& v);

template <class T>
nlohmann::ordered_json writeRecord(const T& rec) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    vsJsonRecordVisit(rec, [&](const char* name, const auto& member) { j[name] = writeValue(member); });
    return j;
}

template <class M>
nlohmann::ordered_json writeValue(const M& v) {
    if constexpr (std::is_same_v<M, float>) {
        return shortestDouble(v);
    } else if constexpr (std::is_arithmetic_v<M> || std::is_same_v<M, std::string>) {
        return v;
    } else if constexpr (IsVector<M>::value) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (const typename M::value_type& e : v) a.push_back(writeValue(e));
        return a;
    } else if constexpr (Record<M>) {
        return writeRecord(v);
    } else {
        static_assert(kUnsupported<M>, "unsupported JSON record member type");
    }
}

std::string dump(const nlohmann::ordered_json& j, bool pretty);

}  // namespace detail

// Fills out from the JSON object j. On failure returns false with error set
// and out unchanged.
template <Record T>
bool fromJson(const nlohmann::json& j, T& out, std::string& error) {
    if (!j.is_object()) {
        error = detail::mismatch("a JSON object", j);
        return false;
    }
    T tmp = out;
    if (!detail::readRecord(j, tmp, {}, error)) return false;
    out = std::move(tmp);
    error.clear();
    return true;
}

// Parses one JSON object into out (members it lacks keep out's values).
template <Record T>
bool parseRecord(std::string_view text, T& out, std::string& error) {
    nlohmann::json j;
    if (!json::parse(text, j, error)) return false;
    return fromJson(j, out, error);
}

// Parses a top-level JSON array of records into out (cleared first). Returns
// false, with out empty, when the text is not valid JSON or not an array.
// Elements that do not map are logged and skipped; the function still returns
// true and error lists them ("record 3: member 'hp': ...").
template <Record T>
bool parseList(std::string_view text, std::vector<T>& out, std::string& error) {
    out.clear();
    error.clear();
    nlohmann::json j;
    if (!json::parse(text, j, error)) return false;
    if (!j.is_array()) {
        error = detail::mismatch("a JSON array of records", j);
        return false;
    }
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        T rec{};
        std::string why;
        if (fromJson(j[i], rec, why)) {
            out.push_back(std::move(rec));
            continue;
        }
        log::error("json: record ", i, " skipped: ", why);
        if (!error.empty()) error += "; ";
        error += "record " + std::to_string(i) + ": " + why;
    }
    return true;
}

// The record as a JSON object, members in declared order.
template <Record T>
nlohmann::ordered_json toJson(const T& rec) {
    return detail::writeRecord(rec);
}

// A JSON array of the records, members in declared order. Invalid UTF-8 in
// strings is replaced, never thrown.
template <Record T>
std::string toJsonText(const std::vector<T>& records, bool pretty = false) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const T& r : records) a.push_back(detail::writeRecord(r));
    return detail::dump(a, pretty);
}

}  // namespace eng::json
