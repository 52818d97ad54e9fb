/*
 * Carries one named field between a component and a JSON value. An Inspector is built to list, get
 * or set and is offered fields one after another; claim() records each name or picks the wanted
 * one, then put() stores that field in value_ or take() converts value_ to the field's type. A
 * conversion that throws in take() becomes text in error_, so results are read from the Inspector
 * after the pass.
 */
#include "engine/core/inspect.h"

#include <nlohmann/json.hpp>

namespace eng {

void to_json(nlohmann::json& j, const Vector2& v) { j = nlohmann::json::array({v.x, v.y}); }
// at() throws when the array is too short or j is no array, and v is assigned only once both
// numbers have converted. Elements past the second are ignored.
void from_json(const nlohmann::json& j, Vector2& v) { v = {j.at(0).get<float>(), j.at(1).get<float>()}; }
void to_json(nlohmann::json& j, const Vector3& v) { j = nlohmann::json::array({v.x, v.y, v.z}); }
void from_json(const nlohmann::json& j, Vector3& v) {
    v = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}
// The angles go through the Vector3 conversion, so a rotation travels as an array of three
// numbers.
void to_json(nlohmann::json& j, const Quaternion& q) { j = q.eulerAngles(); }
void from_json(const nlohmann::json& j, Quaternion& q) { q = Quaternion::euler(j.get<Vector3>()); }
void to_json(nlohmann::json& j, const Color& c) { j = nlohmann::json::array({c.r, c.g, c.b, c.a}); }
void from_json(const nlohmann::json& j, Color& c) {
    // Alpha may be left out: [1, 0, 0] gives alpha 1, while [1, 0, 0, 0.5] keeps 0.5.
    c = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.size() > 3 ? j.at(3).get<float>() : 1.0f};
}

Inspector::Inspector(Mode m, std::string field)
    : mode_(m), field_(std::move(field)), value_(std::make_unique<nlohmann::json>()) {}
// Defaulted here and not in the header, since unique_ptr needs the complete JSON type to delete
// value_. A moved-from Inspector has a null value_, so value() must not be called on it.
Inspector::Inspector(Inspector&&) noexcept = default;
Inspector& Inspector::operator=(Inspector&&) noexcept = default;
Inspector::~Inspector() = default;

Inspector Inspector::lister() { return Inspector(Mode::List, ""); }
Inspector Inspector::getter(std::string field) { return Inspector(Mode::Get, std::move(field)); }
Inspector Inspector::setter(std::string field, const nlohmann::json& value) {
    Inspector i(Mode::Set, std::move(field));
    *i.value_ = value;
    return i;
}

const nlohmann::json& Inspector::value() const { return *value_; }

bool Inspector::claim(const char* name) {
    if (mode_ == Mode::List) {
        names_.emplace_back(name);
        // False keeps the caller from touching the field, so listing runs no getter or setter.
        return false;
    }
    // The first match wins: if two fields share a name, the later one is skipped.
    if (found_ || field_ != name) return false;
    // Set before any conversion, so found() can be true while error() holds a message.
    found_ = true;
    return true;
}

void Inspector::failed(const char* name, const std::exception& e) {
    error_ = std::string("bad value for ") + name + ": " + e.what();
}

void Inspector::put(const char* v) { *value_ = v; }

namespace {
// The value to be written as a T; false, with the error said, when it is none.
template <class T>
bool read(const nlohmann::json& j, T& out, const char* name, std::string& error) {
    try {
        // get() throws before the assignment, so out keeps its old value on failure. Numbers are
        // cast: 3.7 read as an int gives 3.
        out = j.get<T>();
        return true;
    } catch (const std::exception& e) {
        error = std::string("bad value for ") + name + ": " + e.what();
        return false;
    }
}
}  // namespace

void Inspector::put(bool v) { *value_ = v; }
void Inspector::put(int v) { *value_ = v; }
void Inspector::put(unsigned v) { *value_ = v; }
void Inspector::put(long v) { *value_ = v; }
void Inspector::put(unsigned long v) { *value_ = v; }
void Inspector::put(long long v) { *value_ = v; }
void Inspector::put(unsigned long long v) { *value_ = v; }
// JSON reals are doubles, so 0.1f is stored as roughly 0.100000001.
void Inspector::put(float v) { *value_ = v; }
void Inspector::put(double v) { *value_ = v; }
void Inspector::put(const std::string& v) { *value_ = v; }
void Inspector::put(const Vector2& v) { *value_ = v; }
void Inspector::put(const Vector3& v) { *value_ = v; }
void Inspector::put(const Quaternion& v) { *value_ = v; }
void Inspector::put(const Color& v) { *value_ = v; }
void Inspector::put(const nlohmann::json& v) { *value_ = v; }
void Inspector::put(const std::vector<int>& v) { *value_ = v; }
void Inspector::put(const std::vector<float>& v) { *value_ = v; }

bool Inspector::take(const char* name, bool& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, int& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, unsigned& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, long& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, unsigned long& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, long long& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, unsigned long long& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, float& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, double& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, std::string& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, Vector2& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, Vector3& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, Quaternion& v) { return read(*value_, v, name, error_); }
bool Inspector::take(const char* name, Color& v) { return read(*value_, v, name, error_); }
// Any JSON value fits, so this overload cannot fail and needs no name for an error.
bool Inspector::take(const char*, nlohmann::json& v) {
    v = *value_;
    return true;
}

}  // namespace eng
