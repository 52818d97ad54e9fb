#pragma once
// The small pieces every code-made sound is built from: the sample rate,
// a deterministic noise source of its own (never the game's generator), a
// one-pole low-pass, empty buffers and peak normalising.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "content/audio/sound_synth.h"

namespace content::audio::synth {

inline constexpr int kRate = kSynthRate;
inline constexpr float kTwoPi = 6.28318530718f;

// Xorshift noise in -1..1; `salt` keeps different families of sounds apart.
class Noise {
public:
    explicit Noise(uint32_t seed, uint32_t salt = 1u) : s_(seed * 2654435761u + salt) {}
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<float>(s_ & 0xffffff) / 8388607.5f - 1.0f;
    }

private:
    uint32_t s_;
};

// One-pole low-pass filter state.
struct LowPass {
    float a, y = 0;
    explicit LowPass(float cutoff) : a(1.0f - std::exp(-kTwoPi * std::max(cutoff, 20.0f) / kRate)) {}
    float operator()(float x) { return y += a * (x - y); }
};

// Samples in a buffer of that length (at least 10 ms).
inline size_t frameCount(float seconds) { return static_cast<size_t>(std::max(seconds, 0.01f) * kRate); }

// A silent mono buffer of that length.
inline SampleBuffer make(float seconds) {
    SampleBuffer b;
    b.sampleRate = kRate;
    b.samples.assign(frameCount(seconds), 0.0f);
    return b;
}

// Seconds at sample i.
inline float at(size_t i) { return static_cast<float>(i) / kRate; }

// Scales the buffer so its loudest sample reaches `peak`.
inline void normalise(SampleBuffer& b, float peak = 0.9f) {
    float m = 0;
    for (float s : b.samples) m = std::max(m, std::fabs(s));
    if (m > 1e-6f)
        for (float& s : b.samples) s = std::clamp(s * peak / m, -1.0f, 1.0f);
}

}  // namespace content::audio::synth
