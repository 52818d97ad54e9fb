#pragma once
// A sound: 16-bit PCM samples, mono or stereo, at its own sample rate (the
// mixer resamples). Made by code from float samples (synthesized effects and
// music) or loaded from a WAV file, and registered by content code as a
// resource (Resources::add<AudioClip>(path, clip)). A clip is not changed
// after it is made: voices read it from the mixing thread.
//
// A deferred clip (synthesised sounds) makes its samples the first time they
// are needed: when the sound device starts playing it, or when its length is
// asked for and was not given up front. Without a device (headless) a clip
// whose length is known is played, timed and ended without ever being made.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioClip {
  public:
    AudioClip() = default;
    // Interleaved samples. Bad channel counts (other than 1 or 2) or rates
    // give an empty clip with a logged error.
    AudioClip(std::string name, std::vector<int16_t> interleaved, int channels, int sampleRate);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Makes interleaved samples in [-1, 1] on demand (called at most once).
    using Maker = std::function<std::vector<float>()>;
    // A clip made on first use. `frames`, when known, is its length, so that
    // timing it needs no samples; what the maker returns is cut or padded to it.
    static AudioClipPtr deferred(std::string name, int channels, int sampleRate, Maker make,
                                 std::optional<size_t> frames = std::nullopt);

    // Samples in [-1, 1] (clamped; non-finite values become silence).
    static AudioClipPtr fromSamples(std::string name, const std::vector<float>& interleaved, int channels,
                                    int sampleRate);
    // A WAV file, or null with a logged error when it is missing or malformed.
    static AudioClipPtr loadWav(const std::string& path);
    // WAV data in memory; null with a logged error (also put in *error when given).
    static AudioClipPtr fromWavBytes(std::string name, const void* data, size_t size,
                                     std::string* error = nullptr);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return sampleRate_; }
    size_t frames() const;
    // Seconds.
    float length() const { return sampleRate_ > 0 ? static_cast<float>(frames()) / sampleRate_ : 0.0f; }
    bool empty() const { return frames() == 0; }
    // The samples (a deferred clip makes them now; safe from any thread).
    const std::vector<int16_t>& samples() const;
    // True once the samples exist (always for a clip that is not deferred).
    bool ready() const;
    // One sample in [-1, 1]; 0 outside the clip.
    float sample(size_t frame, int channel) const;

  private:
    void make() const;
    static std::vector<int16_t> toPcm(const std::vector<float>& interleaved);

    std::string name_;
    mutable std::vector<int16_t> samples_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    // Deferred clips.
    mutable Maker maker_;
    std::optional<size_t> knownFrames_;
    mutable std::once_flag made_;
    mutable std::atomic<bool> ready_{true};
};

}  // namespace eng
