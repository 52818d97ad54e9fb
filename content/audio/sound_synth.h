#pragma once
// Sound effects and music loops made by code: noise bursts, pitched sweeps and
// envelopes for the effects, and short drum + bass + pad loops for the music.
// Everything is deterministic (its own noise generator, never the game's).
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
// Looping music: the three battle loops (0-2) and the home music.
SampleBuffer battleMusic(int track);
SampleBuffer homeMusic();

struct SoundEntry {
    std::string path;  // resource path, "Audio/..."
    SampleBuffer (*make)();
};
// Every sound content provides, under its resource path.
const std::vector<SoundEntry>& soundCatalogue();
// Registers the catalogue as audio clip resources (built on first load) when
// the audio module is part of the build; otherwise does nothing.
void registerSounds();

}  // namespace content::audio
