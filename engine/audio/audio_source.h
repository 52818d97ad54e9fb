#pragma once
// Plays clips from a scene object: one main clip (play/stop/pause, loop,
// seek through time) and any number of overlapping one-shots
// (playOneShot), all following the source's volume, pitch, mute and
// placement. A spatial source (spatialBlend > 0) fades with its distance to
// the listener and pans by side. Disabling or destroying the source stops
// its voices; enabling it plays the clip when playOnAwake is set.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace eng {

class AudioSource : public Component {
    VS_COMPONENT(AudioSource)
  public:
    AudioSource() = default;
    // A copy takes the settings, not what is playing.
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    AudioClipPtr clip;
    float volume = 1.0f;  // [0, 1]
    float pitch = 1.0f;   // playback rate, [0, 4] (0 holds the sound where it is)
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float spatialBlend = 0.0f;  // 0: plain stereo, 1: placed in the world
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AudioRolloff rolloff = AudioRolloff::Logarithmic;

    // Starts the clip from the beginning (or from a time set before), restarting it if playing.
    void play();
    // Plays a clip once over whatever is playing; it does not loop.
    void playOneShot(AudioClipPtr oneShot, float volumeScale = 1.0f);
    // Stops the clip and every one-shot.
    void stop();
    void pause();
    void unPause();
    // The clip or a one-shot is playing (false while paused).
    bool isPlaying() const;
    // Position of the clip in seconds; setting it seeks (or sets where the next play starts).
    float time() const;
    void setTime(float seconds);

    // Distance gain of this source's falloff settings.
    float attenuation(float distance) const {
        return distanceAttenuation(distance, minDistance, maxDistance, rolloff);
    }

    // A placed one-shot at a point, owned by no source (volume 1, audible up to 500 units).
    static void playClipAtPoint(AudioClipPtr clip, const Vector3& position, float volume = 1.0f);

    // Called by the audio system each late frame: pushes the settings to the voices.
    void refreshVoices(AudioSystem& system);
    // Whether it started voices that refreshVoices still follows (most sources are silent).
    bool hasVoices() const { return main_ != 0 || !oneShots_.empty(); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void inspect(Inspector& in) override;

  private:
    VoicePlacement placement(float volumeScale) const;
    float safePitch() const;
    void stopVoices();

    struct OneShot {
        AudioSystem::VoiceId id;
        float volumeScale;
    };
    AudioSystem::VoiceId main_ = 0;
    std::vector<OneShot> oneShots_;
    float startTime_ = 0;
    bool paused_ = false;
    bool warnedNoClip_ = false;
};

}  // namespace eng
