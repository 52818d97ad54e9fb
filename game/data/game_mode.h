#pragma once
// The game mode of the current or next battle.
#include <cstdint>

namespace game {

// NULL is a macro in C++, so "no mode yet" is spelled NONE.
enum class GameMode : std::int32_t { NONE = 0, NORMAL = 1, CLIMB = 2 };

// The stored "GameMode" key uses 0 for Normal and any other value for Climb.
constexpr GameMode gameModeFromStored(int stored) {
    return stored == 0 ? GameMode::NORMAL : GameMode::CLIMB;
}

constexpr const char* gameModeName(GameMode m) {
    switch (m) {
        case GameMode::NORMAL:
            return "NORMAL";
        case GameMode::CLIMB:
            return "CLIMB";
        case GameMode::NONE:
            return "NULL";
    }
    return "?";
}

}  // namespace game
