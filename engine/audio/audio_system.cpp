/*
 * Keeps the list of playing voices and moves them forward, either by mixing them into the device's
 * buffer or by adding up frame time when there is no device. Game code starts, changes and stops
 * voices by id, and the device's thread walks the same list in mixInto, so both sides take mutex_.
 * Distance and panning are worked out on the game's side and stored as two gains per voice, which
 * are all the mixer needs of the placement. Finished voices are only marked as ended; onLateFrame
 * removes them after refreshing the sources.
 */
#include "engine/audio/audio_system.h"

#include <utility>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace eng {

namespace {
// A voice ends when it is this close (in frames) to its clip's end, so frame
// times that add up to the clip length a hair short still end it.
constexpr double kEndSlack = 1e-3;

// Without an engine new voices are stamped with frame 0.
int64_t currentFrame() {
    return Engine::current() ? Time::frameCount() : 0;
}
}  // namespace

// With a range of 1 to 500, logarithmic rolloff gives 1 / 4 = 0.25 at distance 4 and stays at 1 /
// 500 = 0.002 from 500 on. Linear rolloff from 1 to 5 gives 1 - 2 / 4 = 0.5 at distance 3.
float distanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloff rolloff) {
    if (!std::isfinite(distance)) return 0.0f;
    // The lower bound stays above zero, as the logarithmic branch would otherwise give 0 at every
    // distance. The upper bound is never below the lower one.
    const float lo = std::isfinite(minDistance) ? std::max(minDistance, 1e-3f) : 1.0f;
    const float hi = std::isfinite(maxDistance) ? std::max(maxDistance, lo) : lo;
    if (distance <= lo) return 1.0f;
    if (rolloff == AudioRolloff::Linear) {
        if (distance >= hi || hi <= lo) return 0.0f;
        return 1.0f - (distance - lo) / (hi - lo);
    }
    return lo / std::min(distance, hi);
}

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
    closeDevice();
}

AudioSystem* AudioSystem::current() {
    Engine* e = Engine::current();
    return e ? &e->system<AudioSystem>() : nullptr;
}

bool AudioSystem::openDevice(bool wantReal) {
    // The old device goes first, so its thread no longer mixes while the rate and back end are
    // replaced.
    closeDevice();
    if (!wantReal) return false;
    std::string why;
    std::unique_ptr<AudioBackend> b = openSdlAudioBackend(*this, kNullRate, why);
    if (!b) {
        log::warning("audio: no sound device (", why.empty() ? "unknown reason" : why, "), playing silently");
        return false;
    }
    // The device may run at another rate than the one asked for, and mixInto derives its step from
    // this value.
    rate_ = b->sampleRate();
    {
        // Voices started silently play on: make their clips before the mixer reads them.
        std::lock_guard<std::mutex> lock(mutex_);
        for (Voice& v : voices_) (void)v.clip->samples();
    }
    backend_ = std::move(b);
    // Starting comes last: from here on the device's thread may call mixInto, which reads the rate
    // and the clips' samples set up above.
    backend_->start();
    log::info("audio: sound device open at ", rate_.load(), " Hz");
    return true;
}

void AudioSystem::closeDevice() {
    // Never under the lock: closing waits for the device's thread, which may be waiting for it.
    backend_.reset();
    rate_ = kNullRate;
}

// The caller must hold mutex_, and the pointer is good only while it does: adding or erasing
// voices moves the elements.
AudioSystem::Voice* AudioSystem::find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::find(VoiceId id) const {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

// Picks the first active listener in the order they registered. With none, the default Ear is
// returned, whose right axis is +x.
AudioSystem::Ear AudioSystem::ear() const {
    Ear e;
    const AudioListener* chosen = nullptr;
    int active = 0;
    for (AudioListener* l : listeners_) {
        if (!l->isActiveAndEnabled()) continue;
        ++active;
        if (!chosen) chosen = l;
    }
    if (active > 1 && !warnedListeners_) {
        // The flag is never reset, so the warning appears once per system.
        const_cast<AudioSystem*>(this)->warnedListeners_ = true;
        log::warning("audio: ", active, " audio listeners are active; the first one is used");
    }
    if (chosen) {
        e.position = chosen->transform().position();
        e.right = chosen->transform().right();
    }
    return e;
}

// Turns placement and ear into the left and right target gains. The caller holds mutex_ when the
// voice is already in the list, because the mixer reads these gains.
void AudioSystem::computeGains(Voice& v) const {
    const VoicePlacement& p = v.placement;
    float gain = std::isfinite(p.volume) ? std::max(0.0f, p.volume) : 0.0f;
    float pan = 0.0f;
    const float blend = std::isfinite(p.spatialBlend) ? mathf::clamp01(p.spatialBlend) : 0.0f;
    if (blend > 0) {
        const Vector3 d = p.position - ear_.position;
        const float dist = d.magnitude();
        const float att = distanceAttenuation(dist, p.minDistance, p.maxDistance, p.rolloff);
        // Blends between no falloff and full falloff: an attenuation of 0.2 at blend 0.5 gives 1 +
        // (0.2 - 1) * 0.5 = 0.6.
        gain *= 1.0f + (att - 1.0f) * blend;
        // The direction's share along the right axis is the pan. At nearly zero distance there is
        // no direction to divide out, so the sound stays centred.
        if (dist > 1e-4f) pan = mathf::clamp(Vector3::dot(d / dist, ear_.right), -1.0f, 1.0f) * blend;
    }
    // Panning only lowers the far side: a pan of 0.5 gives left 0.5 and right 1, and a pan of 1
    // silences the left.
    v.gainLeft = gain * (pan > 0 ? 1.0f - pan : 1.0f);
    v.gainRight = gain * (pan < 0 ? 1.0f + pan : 1.0f);
}

AudioSystem::VoiceId AudioSystem::startVoice(AudioClipPtr clip, const VoicePlacement& placement, float pitch,
                                             bool loop, double startTime, const void* owner) {
    if (!clip || clip->empty()) return 0;
    // A deferred clip is made here, on the caller's thread, not in the mixer.
    if (backend_) (void)clip->samples();
    // Taken afresh because the listener may have moved since the last late frame. It is written
    // outside the lock, since the mixer never reads ear_.
    ear_ = ear();
    std::lock_guard<std::mutex> lock(mutex_);
    if (voices_.size() >= static_cast<size_t>(kMaxVoices)) {
        // Full: the oldest sound that ends by itself makes room.
        auto oldest = voices_.end();
        // Ids only grow, so the lowest one is the oldest. The owner of an evicted voice is not
        // told; it notices when voiceAlive returns false.
        for (auto it = voices_.begin(); it != voices_.end(); ++it)
            if (!it->loop && (oldest == voices_.end() || it->id < oldest->id)) oldest = it;
        if (oldest == voices_.end()) {
            log::warning("audio: ", kMaxVoices, " looping voices are playing; ", clip->name(),
                         " not started");
            return 0;
        }
        voices_.erase(oldest);
    }
    if (startedClips_.size() >= kStartedClipsKept) startedClips_.pop_front();
    startedClips_.push_back(clip->name());
    Voice v;
    v.id = nextId_++;
    // The parameter is empty after this move, so everything below reads the clip through v.
    v.clip = std::move(clip);
    v.owner = owner;
    const double frames = static_cast<double>(v.clip->frames());
    const double start = std::isfinite(startTime) ? startTime * v.clip->frequency() : 0.0;
    v.position = std::clamp(start, 0.0, frames);
    v.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 4.0f) : 1.0f;
    v.loop = loop;
    v.startFrame = currentFrame();
    v.placement = placement;
    // Done before the voice joins the list, so its first buffer already has the right gains.
    computeGains(v);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioSystem::stopVoice(VoiceId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
                  voices_.end());
}

void AudioSystem::stopVoicesOf(const void* owner) {
    // Voices without an owner carry null, so a null argument would otherwise stop every
    // playClipAtPoint sound.
    if (!owner) return;
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [owner](const Voice& v) { return v.owner == owner; }),
        voices_.end());
}

void AudioSystem::stopAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.clear();
}

void AudioSystem::setPaused(VoiceId id, bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Voice* v = find(id)) v->paused = paused;
}

void AudioSystem::updateVoice(VoiceId id, const VoicePlacement& placement, float pitch, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = find(id);
    if (!v) return;
    v->placement = placement;
    v->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 4.0f) : 1.0f;
    v->loop = loop;
    // This changes only the targets; the mixer glides to them over its next buffer.
    computeGains(*v);
}

bool AudioSystem::voiceAlive(VoiceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Voice* v = find(id);
    // An ended voice can stay in the list until the next late frame, so being found is not enough.
    return v && !v->ended;
}

bool AudioSystem::voicePaused(VoiceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Voice* v = find(id);
    return v && v->paused;
}

double AudioSystem::voiceTime(VoiceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Voice* v = find(id);
    return v && v->clip && v->clip->frequency() > 0 ? v->position / v->clip->frequency() : 0.0;
}

void AudioSystem::seekVoice(VoiceId id, double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = find(id);
    if (!v || !v->clip || !std::isfinite(seconds)) return;
    v->position = std::clamp(seconds * v->clip->frequency(), 0.0, static_cast<double>(v->clip->frames()));
}

size_t AudioSystem::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.ended; }));
}

std::vector<std::string> AudioSystem::takeStartedClips() {
    std::vector<std::string> out(std::make_move_iterator(startedClips_.begin()),
                                 std::make_move_iterator(startedClips_.end()));
    startedClips_.clear();
    return out;
}

AudioSystem::VoiceId AudioSystem::playClipAtPoint(AudioClipPtr clip, const Vector3& position, float volume) {
    if (!clip) {
        log::warning("audio: playClipAtPoint without a clip");
        return 0;
    }
    VoicePlacement p;
    p.volume = std::isfinite(volume) ? mathf::clamp01(volume) : 0.0f;
    p.spatialBlend = 1.0f;
    p.position = position;
    p.minDistance = 1.0f;
    p.maxDistance = 500.0f;
    // No owner is passed, so no source refreshes this voice and onLateFrame recomputes its gains
    // instead.
    return startVoice(std::move(clip), p, 1.0f, false);
}

void AudioSystem::add(AudioSource* s) {
    // A second entry would refresh the source twice per frame.
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioSystem::remove(AudioSource* s) {
    // Removing an absent source does nothing, which matters because sources call this on disable,
    // on destroy and in their destructor.
    sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}
void AudioSystem::add(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void AudioSystem::remove(AudioListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void AudioSystem::mixInto(float* out, int frames) {
    if (!out || frames <= 0) return;
    // Voices are added to the buffer, so it must start at zero; with no voices it stays silent.
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    const double rate = rate_.load();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Voice& v : voices_) {
            if (v.ended || v.paused) continue;
            const AudioClip& c = *v.clip;
            const size_t n = c.frames();
            // Clip frames per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz device
            // advances 0.91875.
            const double step = v.pitch * c.frequency() / rate;
            // Each buffer starts from the gains the last one ended on and ramps evenly to the
            // targets, so a sudden change does not click. A voice mixed for the first time starts
            // at its targets, without a fade-in.
            float gl = v.mixed ? v.mixLeft : v.gainLeft;
            float gr = v.mixed ? v.mixRight : v.gainRight;
            v.mixLeft = v.gainLeft;
            v.mixRight = v.gainRight;
            v.mixed = true;
            // Pitch 0 lands here: the voice adds nothing and keeps its position.
            if (n == 0 || step <= 0) continue;
            const float dl = (v.gainLeft - gl) / static_cast<float>(frames);
            const float dr = (v.gainRight - gr) / static_cast<float>(frames);
            const int16_t* data = c.samples().data();
            const bool stereo = c.channels() == 2;
            constexpr float kScale = 1.0f / 32768.0f;
            double pos = v.position;
            for (int i = 0; i < frames; ++i) {
                const auto i0 = static_cast<size_t>(pos);
                // Linear interpolation between neighbouring frames: position 10.25 takes three
                // quarters of frame 10 and one quarter of frame 11.
                const auto frac = static_cast<float>(pos - static_cast<double>(i0));
                size_t i1 = i0 + 1;
                // The last frame has no successor, so a loop blends into frame 0 and other voices
                // repeat the last frame.
                if (i1 >= n) i1 = v.loop ? 0 : n - 1;
                float l, r;
                if (stereo) {
                    l = (data[2 * i0] + (data[2 * i1] - data[2 * i0]) * frac) * kScale;
                    r = (data[2 * i0 + 1] + (data[2 * i1 + 1] - data[2 * i0 + 1]) * frac) * kScale;
                } else {
                    l = r = (data[i0] + (data[i1] - data[i0]) * frac) * kScale;
                }
                out[2 * i] += l * gl;
                out[2 * i + 1] += r * gr;
                gl += dl;
                gr += dr;
                pos += step;
                if (pos + kEndSlack >= static_cast<double>(n)) {
                    if (v.loop) {
                        // Keeps the overshoot so the loop stays in time: with 1000 frames, 1000.3
                        // becomes 0.3. A position just short of the end, such as 999.9995, is
                        // unchanged by fmod and is set to 0 below.
                        pos = std::fmod(pos, static_cast<double>(n));
                        if (pos + kEndSlack >= static_cast<double>(n)) pos = 0;
                    } else {
                        v.ended = true;
                        break;
                    }
                }
            }
            v.position = pos;
        }
    }
    // The volume is applied to the sum before clamping: two samples of 0.8 at volume 0.5 give 0.8,
    // where clamping first would give 0.5.
    const float master = AudioListener::volume();
    for (int i = 0; i < frames * 2; ++i) out[i] = mathf::clamp(out[i] * master, -1.0f, 1.0f);
}

void AudioSystem::advanceWithoutDevice(double seconds, int64_t frame) {
    // Written this way round so that NaN is turned away too.
    if (!(seconds > 0)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) {
        // A voice started during this frame begins to count from the next one.
        if (v.ended || v.paused || v.startFrame == frame) continue;
        const auto n = static_cast<double>(v.clip->frames());
        // A 0.5 s step at pitch 2 moves a 44100 Hz clip by 44100 frames.
        v.position += seconds * v.pitch * v.clip->frequency();
        if (v.position + kEndSlack >= n) {
            // An empty clip ends even when looping, as fmod by 0 gives NaN.
            if (v.loop && n > 0) {
                v.position = std::fmod(v.position, n);
                if (v.position + kEndSlack >= n) v.position = 0;
            } else {
                v.position = n;
                v.ended = true;
            }
        }
    }
}

// The ear comes first, because the gains computed below depend on it. Sources are refreshed
// without the lock held, since voiceAlive and updateVoice take it themselves and std::mutex cannot
// be locked twice by one thread.
void AudioSystem::onLateFrame() {
    ear_ = ear();
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i]->hasVoices()) sources_[i]->refreshVoices(*this);
    {
        // This lock ends with its block, because advanceWithoutDevice locks again.
        std::lock_guard<std::mutex> lock(mutex_);
        for (Voice& v : voices_)
            if (!v.owner) computeGains(v);  // sources refreshed their own
    }
    if (!backend_) advanceWithoutDevice(Time::unscaledDeltaTime(), Time::frameCount());
    std::lock_guard<std::mutex> lock(mutex_);
    // Runs after the advance, so voices that ended in this frame leave at once, whether the mixer
    // or the frame time ended them.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.ended; }),
                  voices_.end());
}

}  // namespace eng
