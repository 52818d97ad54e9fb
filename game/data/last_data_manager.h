#pragma once
// State shared by the screens and battles of one run of the application. Never
// instantiated and never stored: every member starts with its default when the
// application starts and keeps its value across scene loads.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/data/game_mode.h"

namespace game {

struct LastDataManager {
    LastDataManager() = delete;

    // Mode of the current or next battle; NONE until the home screen has run.
    static inline GameMode gameMode = GameMode::NONE;
    // Player spawn point used last in the current scene's list; -1 = none yet.
    static inline std::int32_t lastPlayerBornPosIndex = -1;
    // Camera-look sensitivity in effect.
    static inline float sensitivity = 0.0f;
    static inline bool bPlayerDie = false;
    static inline bool bWin = false;
    static inline bool bLose = false;
    // The extra left-hand fire button is enabled.
    static inline bool bOpenLeftAttack = false;
    // Weapon slot in the player's hands; -1 = none.
    static inline std::int32_t playerGunCurrentIndex = -1;
    // Kills and head-shot kills of the current battle.
    static inline std::int32_t lastAddHistoryKIllNum = 0;
    static inline std::int32_t lastAddHistoryHeadShootNum = 0;
    // The enemy the player hit most recently.
    static inline eng::Ref<eng::SceneObject> playerAmiTarget;
    // Auto-fire switch in effect for the battle.
    static inline bool isAutoMaticFire = true;
    static inline std::int32_t winCount = 0;
    // Aim-assist switch in effect (the stored setting, read by the settings panel).
    static inline bool bAimAssist = true;

    // Back to the start values (a restart of the runner, tests).
    static void Reset() {
        gameMode = GameMode::NONE;
        lastPlayerBornPosIndex = -1;
        sensitivity = 0.0f;
        bPlayerDie = false;
        bWin = false;
        bLose = false;
        bOpenLeftAttack = false;
        playerGunCurrentIndex = -1;
        lastAddHistoryKIllNum = 0;
        lastAddHistoryHeadShootNum = 0;
        playerAmiTarget.reset();
        isAutoMaticFire = true;
        winCount = 0;
        bAimAssist = true;
    }
};

}  // namespace game
