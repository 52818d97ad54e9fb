#pragma once
// Fields a component exposes for inspection (the driver's get/set, debug views).
//
//   void inspect(eng::Inspector& in) override { in("hitPoints", hitPoints); in("name", name); }
#include <nlohmann/json.hpp>
#include <string>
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

class Inspector {
public:
    enum class Mode { List, Get, Set };

    static Inspector lister() { return Inspector(Mode::List, ""); }
    static Inspector getter(std::string field) { return Inspector(Mode::Get, std::move(field)); }
    static Inspector setter(std::string field, nlohmann::json value) {
        Inspector i(Mode::Set, std::move(field));
        i.value_ = std::move(value);
        return i;
    }

    template <class T>
    void operator()(const char* name, T& field) {
        visit(name, [&] { return nlohmann::json(field); }, [&](const nlohmann::json& j) { field = j.get<T>(); });
    }
    // A read-only value (computed, or not safe to set).
    template <class T>
    void readOnly(const char* name, const T& value) {
        visit(name, [&] { return nlohmann::json(value); }, nullptr);
    }
    // A value read and written through functions (for properties with side effects).
    template <class G, class S>
    void property(const char* name, G&& get, S&& set) {
        visit(name, [&] { return nlohmann::json(get()); },
              [&](const nlohmann::json& j) { set(j.get<std::decay_t<decltype(get())>>()); });
    }

    bool found() const { return found_; }
    const std::string& error() const { return error_; }
    const nlohmann::json& value() const { return value_; }
    const std::vector<std::string>& names() const { return names_; }

private:
    Inspector(Mode m, std::string field) : mode_(m), field_(std::move(field)) {}
    template <class G, class S>
    void visit(const char* name, G&& get, S&& set) {
        if (mode_ == Mode::List) {
            names_.emplace_back(name);
            return;
        }
        if (found_ || field_ != name) return;
        found_ = true;
        try {
            if (mode_ == Mode::Get) {
                value_ = get();
            } else if constexpr (!std::is_same_v<std::decay_t<S>, std::nullptr_t>) {
                set(value_);
            } else {
                error_ = std::string("field is read-only: ") + name;
            }
        } catch (const std::exception& e) {
            error_ = std::string("bad value for ") + name + ": " + e.what();
        }
    }

    Mode mode_;
    std::string field_;
    nlohmann::json value_;
    bool found_ = false;
    std::string error_;
    std::vector<std::string> names_;
};

}  // namespace eng
