/*
 * Requests the menu frame rate as soon as the component is created.
 */
#include "game/data/game_rate.h"

#include "engine/core/time.h"

namespace game {

void GameRate::onCreate() {
    eng::Time::setTargetFrameRate(menuFrameRate);
}

}  // namespace game
