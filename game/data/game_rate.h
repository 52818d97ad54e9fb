#pragma once
// Frame-rate policy: 30 frames per second outside battles, 60 in battle.
#include "engine/core/component.h"

namespace game {

class GameRate : public eng::Component {
    VS_COMPONENT(GameRate)

    static constexpr int menuFrameRate = 30;
    static constexpr int battleFrameRate = 60;

    // Sets the menu frame rate (the component lives on the first scene's root).
    void onCreate() override;
};

}  // namespace game
