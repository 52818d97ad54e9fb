#pragma once
// Fields a component exposes for inspection (the driver's get/set, debug views).
//
//   void inspect(eng::Inspector& in) override { in("hitPoints", hitPoints); in("name", name); }
//
// Field values travel as JSON, but this header names only the JSON library's
// forward declarations: every component includes it, and the conversions of
// the field kinds below live in inspect.cpp. A field is a bool, a number, a
// string, a vector, a rotation, a colour, an enum (as its number) or a JSON
// value (read-only values also lists of numbers); a file that inspects a
// field of any other kind includes engine/core/inspect_json.h.
#include <exception>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"

namespace eng {

void to_json(nlohmann::json& j, const Vector2& v);
void from_json(const nlohmann::json& j, Vector2& v);
void to_json(nlohmann::json& j, const Vector3& v);
void from_json(const nlohmann::json& j, Vector3& v);
void to_json(nlohmann::json& j, const Quaternion& q);
void from_json(const nlohmann::json& j, Quaternion& q);
void to_json(nlohmann::json& j, const Color& c);
void from_json(const nlohmann::json& j, Color& c);

// Converts a field kind Inspector has no conversion of (fixed arrays, lists
// of lists...): defined in engine/core/inspect_json.h.
template <class T>
struct InspectJson;

class Inspector {
  public:
    enum class Mode { List, Get, Set };

    static Inspector lister();
    static Inspector getter(std::string field);
    static Inspector setter(std::string field, const nlohmann::json& value);
    Inspector(Inspector&&) noexcept;
    Inspector& operator=(Inspector&&) noexcept;
    ~Inspector();

    template <class T>
    void operator()(const char* name, T& field) {
        if (!claim(name)) return;
        if (mode_ == Mode::Get) {
            put(field);
        } else {
            T v = field;
            if (take(name, v)) field = v;
        }
    }
    // A read-only value (computed, or not safe to set).
    template <class T>
    void readOnly(const char* name, const T& value) {
        if (!claim(name)) return;
        if (mode_ == Mode::Get)
            put(value);
        else
            error_ = std::string("field is read-only: ") + name;
    }
    // A value read and written through functions (for properties with side effects).
    template <class G, class S>
    void property(const char* name, G&& get, S&& set) {
        if (!claim(name)) return;
        using T = std::decay_t<decltype(get())>;
        try {
            if (mode_ == Mode::Get) {
                put(get());
            } else {
                T v{};
                if (take(name, v)) set(v);
            }
        } catch (const std::exception& e) {
            failed(name, e);
        }
    }

    bool found() const { return found_; }
    const std::string& error() const { return error_; }
    const nlohmann::json& value() const;
    const std::vector<std::string>& names() const { return names_; }

  private:
    Inspector(Mode m, std::string field);
    // True when `name` is the field this inspector reads or writes (listing records it).
    bool claim(const char* name);
    void failed(const char* name, const std::exception& e);

    // The field kinds: put stores one as the value read, take converts the
    // value to be written (false, with the error set, when it does not fit).
    void put(bool v);
    void put(int v);
    void put(unsigned v);
    void put(long v);
    void put(unsigned long v);
    void put(long long v);
    void put(unsigned long long v);
    void put(float v);
    void put(double v);
    void put(const std::string& v);
    void put(const char* v);
    void put(const Vector2& v);
    void put(const Vector3& v);
    void put(const Quaternion& v);
    void put(const Color& v);
    void put(const nlohmann::json& v);
    void put(const std::vector<int>& v);
    void put(const std::vector<float>& v);
    bool take(const char* name, bool& v);
    bool take(const char* name, int& v);
    bool take(const char* name, unsigned& v);
    bool take(const char* name, long& v);
    bool take(const char* name, unsigned long& v);
    bool take(const char* name, long long& v);
    bool take(const char* name, unsigned long long& v);
    bool take(const char* name, float& v);
    bool take(const char* name, double& v);
    bool take(const char* name, std::string& v);
    bool take(const char* name, Vector2& v);
    bool take(const char* name, Vector3& v);
    bool take(const char* name, Quaternion& v);
    bool take(const char* name, Color& v);
    bool take(const char* name, nlohmann::json& v);
    // Enums go as their numbers; any other kind goes through InspectJson<T>,
    // which engine/core/inspect_json.h provides to the file that inspects it.
    template <class T>
    void put(const T& v) {
        if constexpr (std::is_enum_v<T>)
            put(static_cast<std::underlying_type_t<T>>(v));
        else
            InspectJson<T>::put(*value_, v);
    }
    template <class T>
    bool take(const char* name, T& v) {
        if constexpr (std::is_enum_v<T>) {
            auto n = static_cast<std::underlying_type_t<T>>(v);
            if (!take(name, n)) return false;
            v = static_cast<T>(n);
            return true;
        } else {
            try {
                InspectJson<T>::take(*value_, v);
                return true;
            } catch (const std::exception& e) {
                failed(name, e);
                return false;
            }
        }
    }

    Mode mode_;
    std::string field_;
    std::unique_ptr<nlohmann::json> value_;
    bool found_ = false;
    std::string error_;
    std::vector<std::string> names_;
};

}  // namespace eng
