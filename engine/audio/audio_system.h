#pragma once
// The mixer. Every playing sound is a voice: a clip, a playback position, a
// pitch, a loop flag and its placement (volume and, for spatial sounds, a
// position with a distance falloff). Each late frame the system refreshes the
// voices from their sources and the listener.
//
// Two back ends: with a sound device (openDevice(true)) SDL's audio thread
// pulls buffers from mixInto, which resamples every voice by its pitch, sums
// them, applies the listener volume and clamps; without one (headless runs,
// tests, no sound card) nothing is heard and the voices advance by the real
// frame time instead, so a clip still ends when its length has passed.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/core/system.h"

namespace eng {

class AudioBackend;
class AudioListener;
class AudioSource;

enum class AudioRolloff { Logarithmic, Linear };

// Where a voice is heard from and how loud.
struct VoicePlacement {
    float volume = 1;        // before distance
    float spatialBlend = 0;  // 0: plain stereo, 1: fully placed in the world
    Vector3 position;
    float minDistance = 1;
    float maxDistance = 500;
    AudioRolloff rolloff = AudioRolloff::Logarithmic;
};

// Gain of a placed sound at a distance: 1 up to minDistance; then linear to 0
// at maxDistance, or logarithmic (minDistance / distance, held beyond maxDistance).
float distanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloff rolloff);

class AudioSystem : public EngineSystem {
  public:
    using VoiceId = uint64_t;
    static constexpr int kMaxVoices = 64;
    static constexpr int kNullRate = 48000;

    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The running engine's mixer (created on first use), or null with no engine.
    static AudioSystem* current();

    // Opens the sound device when wantReal (true when it plays); without a
    // device, or when not wanted, the null back end runs (one logged warning
    // when a device was wanted).
    bool openDevice(bool wantReal);
    void closeDevice();
    bool hasDevice() const { return backend_ != nullptr; }
    // Frames per second of mixInto's output.
    int outputRate() const { return rate_; }

    // Mixes `frames` stereo frames (interleaved left/right floats in [-1, 1])
    // of every playing voice and advances them. The device's thread calls
    // it; tests call it directly.
    void mixInto(float* out, int frames);

    // Voices (AudioSource is the usual client). `owner` only identifies the
    // voices of one source; startTime is in seconds. 0 when nothing starts.
    VoiceId startVoice(AudioClipPtr clip, const VoicePlacement& placement, float pitch, bool loop,
                       double startTime = 0, const void* owner = nullptr);
    void stopVoice(VoiceId id);
    void stopVoicesOf(const void* owner);
    void stopAll();
    void setPaused(VoiceId id, bool paused);
    void updateVoice(VoiceId id, const VoicePlacement& placement, float pitch, bool loop);
    // Started and not yet ended (a paused voice is still alive).
    bool voiceAlive(VoiceId id) const;
    bool voicePaused(VoiceId id) const;
    // Playback position in seconds of the clip (0 for unknown voices).
    double voiceTime(VoiceId id) const;
    void seekVoice(VoiceId id, double seconds);
    size_t voiceCount() const;
    // Names of the clips started since the last call, oldest first (for the
    // automation driver; only the latest kStartedClipsKept are kept).
    std::vector<std::string> takeStartedClips();
    static constexpr size_t kStartedClipsKept = 256;

    // A placed one-shot that belongs to no source (audible up to 500 units).
    VoiceId playClipAtPoint(AudioClipPtr clip, const Vector3& position, float volume = 1.0f);

    // Sources and listeners register while enabled.
    void add(AudioSource* s);
    void remove(AudioSource* s);
    void add(AudioListener* l);
    void remove(AudioListener* l);

    void onLateFrame() override;

  private:
    struct Voice {
        VoiceId id = 0;
        AudioClipPtr clip;
        const void* owner = nullptr;
        double position = 0;  // in clip frames
        float pitch = 1;
        bool loop = false;
        bool paused = false;
        bool ended = false;
        int64_t startFrame = 0;
        VoicePlacement placement;
        float gainLeft = 0, gainRight = 0;  // targets from the placement and the listener
        float mixLeft = 0, mixRight = 0;    // gains the mixer reached (ramped towards the targets)
        bool mixed = false;
    };
    struct Ear {
        Vector3 position;
        Vector3 right{1, 0, 0};
    };

    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void computeGains(Voice& v) const;
    Ear ear() const;
    void advanceWithoutDevice(double seconds, int64_t frame);

    mutable std::mutex mutex_;  // guards voices_ (the device's thread mixes them)
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    std::deque<std::string> startedClips_;  // main thread only; the oldest drops off the front
    std::unique_ptr<AudioBackend> backend_;
    std::atomic<int> rate_{kNullRate};
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    Ear ear_;
    bool warnedListeners_ = false;
};

}  // namespace eng
