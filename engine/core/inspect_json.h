#pragma once
// Field kinds beyond inspect.h's own (fixed arrays, lists of lists...): any
// type the JSON library converts. Include it in the file whose inspect()
// has such a field; it brings the whole JSON library.
#include <nlohmann/json.hpp>

#include "engine/core/inspect.h"

namespace eng {

template <class T>
struct InspectJson {
    static void put(nlohmann::json& j, const T& v) { j = v; }
    static void take(const nlohmann::json& j, T& v) { v = j.get<T>(); }
};

}  // namespace eng
