#pragma once
// Runs the ad SDK in the engine's frame: answers due requests, runs the
// advert's countdown in real time and tells the SDK when the application
// regains the focus. Created by the SDK on its first use in an engine.
#include "engine/core/system.h"

namespace game::adsdk {

class AdSdkSystem : public eng::EngineSystem {
  public:
    void onFrame() override;
};

}  // namespace game::adsdk
