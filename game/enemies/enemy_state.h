/*
 * Numbers the states and kinds of enemy and gives each a printable name. Both name functions
 * switch without a default, so a compiler can warn about an enumerator that has no case. A number
 * outside the enum falls through to "?".
 */
#pragma once
// The enemy state machine's states and the kinds of enemy.
#include <cstdint>

namespace game {

// NULL is a macro in C++, so "no state" is spelled NONE. DIE is final.
enum class EnemyState : std::int32_t {
    NONE = 0,
    IDLE = 1,
    WALK = 2,
    TRACE = 3,  // chase
    FIRE = 4,
    // The ranged zombie throws standing still in this state; the rocket soldier and the melee
    // zombie override it with an empty body.
    FIREMOVE = 5,
    // Retreat for the boss, but the zombies use it for their short stagger after a hit.
    RUNAWAY = 6,
    RELOAD = 7,
    SKILL = 8,
    REVIVE = 9,
    DIE = 10,
};

enum class EnemyType : std::int32_t {
    WITH_AK = 0,
    WITH_ROCKET = 1,
    ZOMBIE = 2,
    ZOMBIEBOSS = 3,
    ZOMBIEBOSSRANGE = 4,
    BOSS = 5,
};

// The one name that differs from its enumerator is NONE, which prints as "NULL".
constexpr const char* enemyStateName(EnemyState s) {
    switch (s) {
        case EnemyState::NONE:
            return "NULL";
        case EnemyState::IDLE:
            return "IDLE";
        case EnemyState::WALK:
            return "WALK";
        case EnemyState::TRACE:
            return "TRACE";
        case EnemyState::FIRE:
            return "FIRE";
        case EnemyState::FIREMOVE:
            return "FIREMOVE";
        case EnemyState::RUNAWAY:
            return "RUNAWAY";
        case EnemyState::RELOAD:
            return "RELOAD";
        case EnemyState::SKILL:
            return "SKILL";
        case EnemyState::REVIVE:
            return "REVIVE";
        case EnemyState::DIE:
            return "DIE";
    }
    return "?";
}

constexpr const char* enemyTypeName(EnemyType t) {
    switch (t) {
        case EnemyType::WITH_AK:
            return "WITH_AK";
        case EnemyType::WITH_ROCKET:
            return "WITH_ROCKET";
        case EnemyType::ZOMBIE:
            return "ZOMBIE";
        case EnemyType::ZOMBIEBOSS:
            return "ZOMBIEBOSS";
        case EnemyType::ZOMBIEBOSSRANGE:
            return "ZOMBIEBOSSRANGE";
        case EnemyType::BOSS:
            return "BOSS";
    }
    return "?";
}

}  // namespace game
