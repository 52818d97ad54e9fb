#pragma once
// The ears of the scene (usually on the main camera): spatial sources are
// heard from its position, panned by its right axis. Without a listener they
// are heard from the world origin.
//
// The global listener volume scales everything the game plays; the game
// mutes all sound through it (0 = silent, 1 = full).
#include "engine/core/component.h"

namespace eng {

class AudioListener : public Component {
    VS_COMPONENT(AudioListener)
  public:
    // Clamped to [0, 1]; a non-finite value is refused with a warning.
    static void setVolume(float volume);
    static float volume();

    void onEnable() override;
    void onDisable() override;
    void inspect(Inspector& in) override;
};

}  // namespace eng
