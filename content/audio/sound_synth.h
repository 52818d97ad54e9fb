#pragma once
// Sound effects and music loops made by code: noise bursts, pitched sweeps and
// envelopes for the effects, and short drum + bass + pad loops for the music.
// Everything is deterministic (its own noise generator, never the game's).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace content::audio {

struct SampleBuffer {
    int sampleRate = 22050;
    int channels = 1;
    std::vector<float> samples;  // -1..1, interleaved when channels > 1
    bool loop = false;
    float seconds() const {
        return samples.empty() ? 0 : static_cast<float>(samples.size()) / static_cast<float>(sampleRate * channels);
    }
};

enum class Shot { Rifle, Pistol, Shotgun, Sniper, Rocket, EnemyRifle };

SampleBuffer shot(Shot kind);
SampleBuffer reload();
SampleBuffer explosion();
SampleBuffer footstep(int variant);  // 0-3
SampleBuffer bulletHit();
SampleBuffer headShot();
SampleBuffer zombieVoice(int variant);  // 0-3: attack0, attack1, attack2, behit
SampleBuffer uiClick();
SampleBuffer coin();
SampleBuffer pickup();
SampleBuffer playerHurt();
SampleBuffer death();
// Looping music: the three battle loops (0-2) and the home music, and their
// lengths in samples (known without synthesising them).
SampleBuffer battleMusic(int track);
SampleBuffer homeMusic();
size_t battleMusicFrames(int track);
size_t homeMusicFrames();

// Every buffer made here is mono at this rate.
constexpr int kSynthRate = 22050;

struct SoundEntry {
    std::string path;  // resource path, "Audio/..."
    SampleBuffer (*make)();
    size_t (*frames)() = nullptr;  // its length without making it, where that is cheap
};
// Every sound content provides, under its resource path.
const std::vector<SoundEntry>& soundCatalogue();
// Registers the catalogue as audio clip resources. Each clip is synthesised
// when it is first needed (see AudioClip::deferred).
void registerSounds();
// Starts synthesising the catalogue's sound `path` on a worker thread now; its
// clip, when first needed, takes the result (waiting for it if need be). For a
// sound start-up knows it plays soon: the home music while the window opens.
void makeAhead(const std::string& path);
// Registers one code-made sound as the clip resource `path` named `name`,
// synthesised by `make` when first needed; `frames` is its length when known.
void registerSynthSound(const std::string& path, std::string name, std::function<SampleBuffer()> make,
                        std::optional<size_t> frames = std::nullopt);

}  // namespace content::audio
