#pragma once
// A sound: 16-bit PCM samples, mono or stereo, at its own sample rate (the
// mixer resamples). Made by code from float samples (synthesized effects and
// music) or loaded from a WAV file, and registered by content code as a
// resource (Resources::add<AudioClip>(path, clip)). A clip is not changed
// after it is made: voices read it from the mixing thread.
#include <cstddef>
#include <cstdint>
#include <memory>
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
    size_t frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
    // Seconds.
    float length() const { return sampleRate_ > 0 ? static_cast<float>(frames()) / sampleRate_ : 0.0f; }
    bool empty() const { return samples_.empty(); }
    const std::vector<int16_t>& samples() const { return samples_; }
    // One sample in [-1, 1]; 0 outside the clip.
    float sample(size_t frame, int channel) const;

  private:
    std::string name_;
    std::vector<int16_t> samples_;
    int channels_ = 1;
    int sampleRate_ = 44100;
};

}  // namespace eng
