#include "engine/core/inspect.h"

namespace eng {

void to_json(nlohmann::json& j, const Vector2& v) { j = nlohmann::json::array({v.x, v.y}); }
void from_json(const nlohmann::json& j, Vector2& v) { v = {j.at(0).get<float>(), j.at(1).get<float>()}; }
void to_json(nlohmann::json& j, const Vector3& v) { j = nlohmann::json::array({v.x, v.y, v.z}); }
void from_json(const nlohmann::json& j, Vector3& v) {
    v = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}
void to_json(nlohmann::json& j, const Quaternion& q) { j = q.eulerAngles(); }
void from_json(const nlohmann::json& j, Quaternion& q) { q = Quaternion::euler(j.get<Vector3>()); }
void to_json(nlohmann::json& j, const Color& c) { j = nlohmann::json::array({c.r, c.g, c.b, c.a}); }
void from_json(const nlohmann::json& j, Color& c) {
    c = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.size() > 3 ? j.at(3).get<float>() : 1.0f};
}

}  // namespace eng
