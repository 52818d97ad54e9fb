// links: engine_audio
// Cost of mixing one device buffer (1024 stereo frames) with a number of
// playing voices at mixed pitches, mono and stereo clips.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace {

using namespace eng;

// The signal is a repeatable sine, not random. The buffer holds seconds * rate * channels samples:
// 44100 for the mono clip below and 176400 for the stereo one.
AudioClipPtr noise(int channels, int rate, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * rate) * static_cast<size_t>(channels));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
    return AudioClip::fromSamples("noise", s, channels, rate);
}

void BM_MixBuffer(benchmark::State& state) {
    Engine engine;
    AudioSystem& audio = engine.system<AudioSystem>();
    AudioClipPtr mono = noise(1, 22050, 2.0f);
    AudioClipPtr stereo = noise(2, 44100, 2.0f);
    const int voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) {
        VoicePlacement p;
        p.volume = 0.2f;
        // Even voices play mono and odd ones stereo. The third argument cycles from 0.8 to 1.15 in
        // steps of 0.05, repeating every eight voices.
        audio.startVoice(i % 2 ? stereo : mono, p, 0.8f + 0.05f * static_cast<float>(i % 8), true);
    }
    // 1024 frames of two channels need 2048 floats.
    std::vector<float> out(2048);
    for (auto _ : state) {
        // The mixer is called directly without stepping the engine, so frame work stays out of the
        // timing.
        audio.mixInto(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixBuffer)->Arg(8)->Arg(32)->Arg(64);

}  // namespace
