#include "content/audio/sound_synth.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace content::audio {

void registerSynthSound(const std::string& path, std::string name, std::function<SampleBuffer()> make,
                        std::optional<size_t> frames) {
    eng::Resources::addFactory<eng::AudioClip>(path, [path, name = std::move(name), make = std::move(make), frames] {
        auto build = [path, make] {
            SampleBuffer b = make();
            if (b.channels != 1 || b.sampleRate != kSynthRate) {
                eng::log::error("sound ", path, ": made in an unexpected format, left silent");
                return std::vector<float>{};
            }
            return std::move(b.samples);
        };
        return eng::AudioClip::deferred(name, 1, kSynthRate, build, frames);
    });
}

void registerSounds() {
    for (const SoundEntry& e : soundCatalogue())
        registerSynthSound(e.path, e.path.substr(e.path.rfind('/') + 1), e.make,
                           e.frames ? std::optional<size_t>(e.frames()) : std::nullopt);
}

}  // namespace content::audio
