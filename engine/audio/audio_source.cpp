/*
 * Turns a component's settings into voices of the audio system and keeps only their ids. Starting
 * a sound hands over a placement and a pitch; after that the system calls refreshVoices, which
 * drops the ids of finished voices and pushes the current settings to the rest. Voices can end
 * without the source being told, so an id is checked with voiceAlive before its state is trusted.
 * The pause flag covers the whole source, clip and one-shots alike.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace eng {

namespace {
// Finds the mixer without creating it, unlike AudioSystem::current(). Stopping, querying and
// teardown use this, so they do nothing when no engine or mixer exists.
AudioSystem* existingSystem() {
    Engine* e = Engine::current();
    return e ? e->findSystem<AudioSystem>() : nullptr;
}
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute),
      spatialBlend(o.spatialBlend),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance),
      rolloff(o.rolloff) {}

AudioSource::~AudioSource() {
    // Skips the mixer's lock when nothing was started.
    if (main_ || !oneShots_.empty()) stopVoices();
    // The system holds plain pointers to its sources, so this one must leave the list before its
    // memory goes.
    if (AudioSystem* s = existingSystem()) s->remove(this);
}

float AudioSource::safePitch() const {
    return std::clamp(finiteOr(pitch, 1.0f), 0.0f, 4.0f);
}

VoicePlacement AudioSource::placement(float volumeScale) const {
    VoicePlacement p;
    // Mute only zeroes the gain, so the voice keeps advancing and is heard further on when
    // unmuted. The volume is capped at 1 but the scale is not: volume 2 with scale 1.5 gives 1.5.
    // Non-finite values count as 0.
    p.volume =
        mute ? 0.0f : mathf::clamp01(finiteOr(volume, 0.0f)) * std::max(0.0f, finiteOr(volumeScale, 0.0f));
    p.spatialBlend = mathf::clamp01(finiteOr(spatialBlend, 0.0f));
    p.position = transform().position();
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    p.rolloff = rolloff;
    return p;
}

void AudioSource::play() {
    if (!clip || clip->empty()) {
        // Warns once per source, as the flag is never cleared.
        if (!warnedNoClip_) log::warning("audio: play() on ", name(), " without a clip");
        warnedNoClip_ = true;
        return;
    }
    if (!isActiveAndEnabled()) {
        log::warning("audio: cannot play the disabled audio source on ", name());
        return;
    }
    AudioSystem* s = AudioSystem::current();
    if (!s) return;
    // Only the main voice is replaced; one-shots play on.
    if (main_) s->stopVoice(main_);
    // The stored start time is used up here, so a later play() begins at 0 unless setTime is
    // called again.
    const double start = startTime_;
    startTime_ = 0;
    main_ = s->startVoice(clip, placement(1.0f), safePitch(), loop, start, this);
    // The new voice starts unpaused. Since the flag is shared, the one-shots held by pause() must
    // resume with it.
    if (paused_) {
        paused_ = false;
        for (auto& o : oneShots_) s->setPaused(o.id, false);
    }
}

void AudioSource::playOneShot(AudioClipPtr oneShot, float volumeScale) {
    if (!oneShot || oneShot->empty()) {
        log::warning("audio: playOneShot on ", name(), " without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        log::warning("audio: cannot play the disabled audio source on ", name());
        return;
    }
    AudioSystem* s = AudioSystem::current();
    if (!s) return;
    const float scale = std::max(0.0f, finiteOr(volumeScale, 0.0f));
    // Id 0 means nothing was started, for instance when looping voices fill the mixer, so it is
    // not tracked. The scale is kept because each refresh computes the placement anew.
    if (AudioSystem::VoiceId id =
            s->startVoice(std::move(oneShot), placement(scale), safePitch(), false, 0, this))
        oneShots_.push_back({id, scale});
}

void AudioSource::stopVoices() {
    if (AudioSystem* s = existingSystem()) s->stopVoicesOf(this);
    main_ = 0;
    oneShots_.clear();
}

void AudioSource::stop() {
    stopVoices();
    startTime_ = 0;
    paused_ = false;
}

void AudioSource::pause() {
    AudioSystem* s = existingSystem();
    if (!s) return;
    paused_ = true;
    if (main_) s->setPaused(main_, true);
    for (auto& o : oneShots_) s->setPaused(o.id, true);
}

void AudioSource::unPause() {
    AudioSystem* s = existingSystem();
    if (!s) return;
    paused_ = false;
    if (main_) s->setPaused(main_, false);
    for (auto& o : oneShots_) s->setPaused(o.id, false);
}

bool AudioSource::isPlaying() const {
    AudioSystem* s = existingSystem();
    if (!s || paused_) return false;
    if (main_ && s->voiceAlive(main_)) return true;
    for (auto& o : oneShots_)
        if (s->voiceAlive(o.id)) return true;
    return false;
}

float AudioSource::time() const {
    AudioSystem* s = existingSystem();
    // Without a live main voice this reports where the next play() will start.
    if (s && main_ && s->voiceAlive(main_)) return static_cast<float>(s->voiceTime(main_));
    return startTime_;
}

void AudioSource::setTime(float seconds) {
    const float len = clip ? clip->length() : 0.0f;
    float t = finiteOr(seconds, 0.0f);
    if (t < 0 || t > len) {
        log::warning("audio: time ", seconds, " s is outside the clip on ", name(), " (", len, " s)");
        // On a 3 s clip, 5 becomes 3 and -1 becomes 0. Without a clip the length is 0, so any time
        // becomes 0.
        t = mathf::clamp(t, 0.0f, len);
    }
    AudioSystem* s = existingSystem();
    if (s && main_ && s->voiceAlive(main_))
        s->seekVoice(main_, t);
    else
        startTime_ = t;
}

void AudioSource::refreshVoices(AudioSystem& s) {
    // Dead ids go first, so a source whose sounds have all ended has no voices left and the system
    // skips it in later frames.
    if (main_ && !s.voiceAlive(main_)) main_ = 0;
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [&s](const OneShot& o) { return !s.voiceAlive(o.id); }),
                    oneShots_.end());
    if (!hasVoices()) return;
    const float p = safePitch();
    if (main_) s.updateVoice(main_, placement(1.0f), p, loop);
    for (auto& o : oneShots_) s.updateVoice(o.id, placement(o.volumeScale), p, false);
}

void AudioSource::playClipAtPoint(AudioClipPtr clip, const Vector3& position, float volume) {
    if (AudioSystem* s = AudioSystem::current()) s->playClipAtPoint(std::move(clip), position, volume);
}

void AudioSource::onEnable() {
    if (AudioSystem* s = AudioSystem::current()) s->add(this);
    if (playOnAwake && clip) play();
}

// Unlike stop(), this keeps startTime_, so a time set beforehand survives being disabled.
void AudioSource::onDisable() {
    stopVoices();
    paused_ = false;
    if (AudioSystem* s = existingSystem()) s->remove(this);
}

void AudioSource::onDestroy() {
    stopVoices();
    if (AudioSystem* s = existingSystem()) s->remove(this);
}

void AudioSource::inspect(Inspector& in) {
    in.readOnly("clip", clip ? clip->name() : std::string());
    in("volume", volume);
    in("pitch", pitch);
    in("loop", loop);
    in("playOnAwake", playOnAwake);
    in("mute", mute);
    in("spatialBlend", spatialBlend);
    in("minDistance", minDistance);
    in("maxDistance", maxDistance);
    in.readOnly("isPlaying", isPlaying());
    // Edits go through setTime, so they are range-checked and seek a live voice.
    in.property(
        "time", [this] { return time(); }, [this](float t) { setTime(t); });
}

}  // namespace eng
