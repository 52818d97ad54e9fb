#pragma once
// The Climb upgrade table (Addition.json).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json_record.h"

namespace game {

// One Climb upgrade: an element of the "Addition" array of Addition.json.
struct AdditionInfo {
    std::int32_t type = 0;  // not read from the file: set to additionType after loading
    std::int32_t id = 0;
    std::int32_t additionType = 0;  // an AddType value (1..11)
    std::string additionName;
    double baseNum = 0;
    double increaseNum = 0;
    std::string specificChange;
    double specificNum = 0;
    double sideEffectNum = 0;
    std::int32_t topLevel = 0;
};
// `type` is deliberately not mapped: the loader derives it.
VS_JSON_RECORD(AdditionInfo, id, additionType, additionName, baseNum, increaseNum, specificChange,
               specificNum, sideEffectNum, topLevel)

struct AdditionData {
    AdditionData() = delete;
    // Rows of Addition.json in file order.
    static inline std::vector<AdditionInfo> additionInfos;
};

}  // namespace game
