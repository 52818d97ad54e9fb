/*
 * Holds sound as interleaved 16-bit samples, taken from memory, converted from floats, decoded
 * from a WAV file or made on first use. Readers go through samples(), which runs make() when the
 * clip is not ready yet; std::call_once and the ready_ flag let several threads do this at once.
 * When the frame count was given up front, length queries are answered without making anything.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/audio/wav_decoder.h"
#include "engine/core/log.h"

namespace eng {

namespace {
constexpr int kMaxSampleRate = 384000;
// Larger files are refused rather than read whole into memory.
constexpr std::streamoff kMaxWavBytes = 256ll * 1024 * 1024;
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> interleaved, int channels, int sampleRate)
    : name_(std::move(name)) {
    // A refused format keeps the member defaults, 1 channel at 44100 Hz, with no samples, so later
    // divisions by the channel count still work.
    if (channels < 1 || channels > 2 || sampleRate < 1 || sampleRate > kMaxSampleRate) {
        log::error("audio clip ", name_, ": unsupported format (", channels, " channels at ", sampleRate,
                   " Hz), left empty");
        return;
    }
    channels_ = channels;
    sampleRate_ = sampleRate;
    samples_ = std::move(interleaved);
    if (samples_.size() % static_cast<size_t>(channels_) != 0) {
        log::warning("audio clip ", name_,
                     ": sample count is not a whole number of frames, last one dropped");
        // Keeps whole frames only: 7 stereo samples leave a remainder of 1 and become 6.
        samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
    }
}

std::vector<int16_t> AudioClip::toPcm(const std::vector<float>& interleaved) {
    std::vector<int16_t> pcm(interleaved.size());
    for (size_t i = 0; i < interleaved.size(); ++i) {
        float v = interleaved[i];
        // Infinities become 0 like NaN, rather than being clamped to full scale. Testing this
        // first also keeps NaN away from lround.
        v = std::isfinite(v) ? (v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v)) : 0.0f;
        // Scaling by 32767 keeps 1.0 within int16_t, where 32768 would overflow. For example, 0.5
        // gives 16383.5, which rounds to 16384.
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return pcm;
}

AudioClipPtr AudioClip::fromSamples(std::string name, const std::vector<float>& interleaved, int channels,
                                    int sampleRate) {
    return std::make_shared<AudioClip>(std::move(name), toPcm(interleaved), channels, sampleRate);
}

AudioClipPtr AudioClip::deferred(std::string name, int channels, int sampleRate, Maker make,
                                 std::optional<size_t> frames) {
    auto clip = std::make_shared<AudioClip>(std::move(name), std::vector<int16_t>{}, channels, sampleRate);
    if (clip->channels_ != channels || !make) return clip;  // bad format: stays empty (logged)
    clip->maker_ = std::move(make);
    clip->knownFrames_ = frames;
    // The flag starts true, so clearing it is what sends the first samples() call into make(). It
    // comes after the maker and length are set, and no other thread holds the clip yet.
    clip->ready_.store(false);
    return clip;
}

void AudioClip::make() const {
    // Threads arriving while the maker runs wait here until the samples are in place. If the maker
    // throws, the flag stays unset and the next caller tries again.
    std::call_once(made_, [this] {
        if (!maker_) return;
        std::vector<int16_t> pcm = toPcm(maker_());
        // Frees whatever the maker captured, since it is not needed again.
        maker_ = nullptr;
        const auto ch = static_cast<size_t>(channels_);
        // Counts samples, not frames: 100 known stereo frames want 200. Without a known length, a
        // trailing partial frame is dropped, so 7 stereo samples want 6.
        size_t want = knownFrames_ ? *knownFrames_ * ch : pcm.size() - pcm.size() % ch;
        if (pcm.size() != want) {
            if (knownFrames_)
                log::error("audio clip ", name_, ": made ", pcm.size() / ch, " frames instead of the ",
                           *knownFrames_, " announced; cut or padded to that");
            pcm.resize(want, 0);
        }
        samples_ = std::move(pcm);
        // Must follow the move into samples_: the release store pairs with the acquire load in
        // samples(), so a thread that sees true also sees the finished vector.
        ready_.store(true, std::memory_order_release);
    });
}

size_t AudioClip::frames() const {
    if (knownFrames_) return *knownFrames_;
    const auto ch = static_cast<size_t>(channels_);
    // Without a known length this runs the maker, so length() and empty() can do so too.
    return ch > 0 ? samples().size() / ch : 0;
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (!ready_.load(std::memory_order_acquire)) make();
    return samples_;
}

// Only reads the flag, so asking does not cause the samples to be made.
bool AudioClip::ready() const {
    return ready_.load(std::memory_order_acquire);
}

AudioClipPtr AudioClip::fromWavBytes(std::string name, const void* data, size_t size, std::string* error) {
    DecodedWav wav;
    std::string why;
    if (!decodeWav(static_cast<const uint8_t*>(data), size, wav, why)) {
        log::error("audio: cannot read WAV ", name, ": ", why);
        if (error) *error = why;
        return nullptr;
    }
    if (error) error->clear();
    return std::make_shared<AudioClip>(std::move(name), std::move(wav.samples), wav.channels, wav.sampleRate);
}

AudioClipPtr AudioClip::loadWav(const std::string& path) {
    // Opened at the end so that tellg gives the file size, or -1 on failure; the read needs the
    // seek back to 0.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        log::error("audio: cannot open WAV ", path);
        return nullptr;
    }
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxWavBytes) {
        log::error("audio: WAV ", path, " is too large or unreadable");
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        log::error("audio: cannot read WAV ", path);
        return nullptr;
    }
    return fromWavBytes(path, bytes.data(), bytes.size());
}

float AudioClip::sample(size_t frame, int channel) const {
    // Without this check, channel 2 of a stereo clip would read the next frame's first sample. It
    // also comes before samples(), so a bad channel does not make a deferred clip.
    if (channel < 0 || channel >= channels_) return 0.0f;
    size_t i = frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel);
    const std::vector<int16_t>& s = samples();
    // Dividing by 32768 maps the lowest value, -32768, to exactly -1; 32767 comes out just below
    // 1.
    return i < s.size() ? s[i] / 32768.0f : 0.0f;
}

}  // namespace eng
