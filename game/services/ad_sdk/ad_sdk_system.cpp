/*
 * Reports a regained focus to the SDK, then advances it by unscaled time, whatever the game's time
 * scale.
 */
#include "game/services/ad_sdk/ad_sdk_system.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/services/ad_sdk/ad_sdk.h"

namespace game::adsdk {

void AdSdkSystem::onFrame() {
    AdSdk& sdk = AdSdk::get();
    if (eng::Input::focusGained()) sdk.applicationResumed();
    sdk.update(eng::Time::unscaledDeltaTime());
}

}  // namespace game::adsdk
