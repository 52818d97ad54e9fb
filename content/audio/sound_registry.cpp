#include "content/audio/sound_synth.h"

namespace content::audio {

// Audio clips are registered as resources once the audio module is built.
void registerSounds() {}

}  // namespace content::audio
