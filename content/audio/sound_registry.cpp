#include "content/audio/sound_synth.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/resources.h"

namespace content::audio {

// Each sound is synthesized the first time it is loaded (music loops take a
// moment), then cached by the resource store.
void registerSounds() {
    for (const SoundEntry& e : soundCatalogue()) {
        SampleBuffer (*make)() = e.make;
        std::string name = e.path.substr(e.path.rfind('/') + 1);
        eng::Resources::addFactory<eng::AudioClip>(e.path, [make, name]() {
            SampleBuffer b = make();
            return eng::AudioClip::fromSamples(name, b.samples, b.channels, b.sampleRate);
        });
    }
}

}  // namespace content::audio
