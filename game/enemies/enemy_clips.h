#pragma once
// A zombie's sounds: its three strike voices and the cry when it staggers.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace game {

class EnemyClips : public eng::Component {
    VS_COMPONENT(EnemyClips)
  public:
    eng::AudioClipPtr attack0, attack1, attack2, behit;

    void inspect(eng::Inspector& in) override;
};

}  // namespace game
