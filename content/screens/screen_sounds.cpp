/*
 * Synthesizes the short interface sounds from lists of notes and registers them as audio clips.
 * Registration stores only a maker and a frame count for each path; the maker later calls
 * synthesize(), which picks the note list and has render() mix it into samples. A new sound
 * therefore needs an entry in three places that must agree: screenSoundPaths(), secondsOf() and
 * synthesize().
 */
#include "content/screens/screen_sounds.h"

#include <cmath>

#include "content/audio/sound_synth.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/resources.h"

namespace content::screens {

namespace {

constexpr float kPi = 3.14159265358979f;

// One tone of a sound, with start and length in seconds and freq in Hz. synthesize() fills it by
// position, so reordering the fields would silently change the sounds.
struct Note {
    float start, length, freq, gain;
    float bend = 0;      // frequency change over the note, Hz
    float square = 0;    // 0 sine .. 1 square-ish
    float decay = 6.0f;  // envelope decay rate
};

// Rounds down: 0.35 s gives 7717 frames. The registered frame count and the rendered buffer both
// come from here, so they agree.
size_t framesOf(float seconds) { return static_cast<size_t>(seconds * kSoundRate); }

std::vector<float> render(float seconds, const std::vector<Note>& notes) {
    std::vector<float> out(framesOf(seconds), 0.0f);
    for (const Note& n : notes) {
        const size_t from = static_cast<size_t>(n.start * kSoundRate);
        const size_t count = static_cast<size_t>(n.length * kSoundRate);
        float phase = 0;
        // The second condition cuts off a note that would run past the end of the buffer.
        for (size_t i = 0; i < count && from + i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kSoundRate;
            const float f = n.freq + n.bend * (t / n.length);
            // Phase is accumulated sample by sample so that a bending pitch glides without jumps.
            // The siren, at 620 Hz with a bend of 320, ends near 940 Hz.
            phase += 2 * kPi * f / kSoundRate;
            float s = std::sin(phase);
            // Blends in a square wave of height 0.6 with the sine's sign. With square at 0.5, a
            // sine value of 0.2 becomes 0.1 + 0.3 = 0.4.
            if (n.square > 0) s = (1 - n.square) * s + n.square * (s >= 0 ? 0.6f : -0.6f);
            // A ramp of 6 ms, about 132 samples, avoids a click at the start of the note.
            const float attack = std::min(1.0f, t / 0.006f);
            // With a decay of 6 the level drops to about 37% after a sixth of a second.
            const float env = attack * std::exp(-n.decay * t);
            out[from + i] += s * n.gain * env;
        }
    }
    // Overlapping notes are summed, so the mix is clamped to the promised range.
    for (float& s : out) s = std::max(-1.0f, std::min(1.0f, s));
    return out;
}

// Semitones above A4.
float note(int semitones) {
    // Twelve semitones double the frequency: 12 gives 880 Hz, and 3 gives about 523 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f);
}

}  // namespace

const std::vector<std::string>& screenSoundPaths() {
    static const std::vector<std::string> paths{sound::kBuy,      sound::kLetsGo,    sound::kDanger,
                                                sound::kWin0,     sound::kWin1,      sound::kHeartBeat,
                                                sound::kTimeTick, sound::kWinJingle, sound::kLoseJingle};
    return paths;
}

// Each sound's length, so that a clip knows it without being made.
float secondsOf(const std::string& path) {
    static const std::pair<const char*, float> lengths[] = {
        {sound::kBuy, 0.35f},      {sound::kLetsGo, 0.7f},      {sound::kDanger, 0.75f},
        {sound::kWin0, 0.8f},      {sound::kWin1, 0.8f},        {sound::kHeartBeat, 0.8f},
        {sound::kTimeTick, 0.08f}, {sound::kWinJingle, 1.6f},   {sound::kLoseJingle, 1.6f}};
    for (const auto& [p, seconds] : lengths)
        if (path == p) return seconds;
    // An unlisted path counts as zero seconds, hence zero frames.
    return 0.0f;
}


std::vector<float> synthesize(const std::string& path) {
    const float seconds = secondsOf(path);
    if (path == sound::kBuy)  // two bright coin pings
        return render(seconds, {{0.0f, 0.12f, 1320, 0.5f, 0, 0, 18}, {0.07f, 0.25f, 1980, 0.45f, 0, 0, 12}});
    if (path == sound::kLetsGo)  // a rising call: three quick notes
        return render(seconds, {{0.0f, 0.15f, note(3), 0.45f, 0, 0.5f, 5},
                                {0.14f, 0.15f, note(7), 0.45f, 0, 0.5f, 5},
                                {0.28f, 0.4f, note(10), 0.5f, 30, 0.5f, 3}});
    if (path == sound::kDanger)  // a siren sweep
        return render(seconds, {{0.0f, 0.75f, 620, 0.45f, 320, 0.7f, 1.2f}});
    if (path == sound::kWin0)
        return render(seconds, {{0.0f, 0.2f, note(3), 0.4f, 0, 0.3f, 4},
                                {0.16f, 0.2f, note(7), 0.4f, 0, 0.3f, 4},
                                {0.32f, 0.45f, note(15), 0.45f, 0, 0.3f, 2.5f}});
    // The pattern of kWin0 moved up seven semitones, with the same timing and envelopes.
    if (path == sound::kWin1)
        return render(seconds, {{0.0f, 0.2f, note(10), 0.4f, 0, 0.3f, 4},
                                {0.16f, 0.2f, note(14), 0.4f, 0, 0.3f, 4},
                                {0.32f, 0.45f, note(22), 0.45f, 0, 0.3f, 2.5f}});
    if (path == sound::kHeartBeat)  // lub-dub
        return render(seconds, {{0.0f, 0.18f, 58, 0.9f, -10, 0, 14}, {0.24f, 0.18f, 52, 0.7f, -10, 0, 14}});
    if (path == sound::kTimeTick) return render(seconds, {{0.0f, 0.06f, 1250, 0.5f, 0, 0.2f, 40}});
    // The last two notes start together at 0.66 s and form the closing chord; they end at 1.56 s,
    // inside the 1.6 s buffer.
    if (path == sound::kWinJingle)
        return render(seconds, {{0.0f, 0.3f, note(3), 0.35f, 0, 0.2f, 3},
                                {0.22f, 0.3f, note(7), 0.35f, 0, 0.2f, 3},
                                {0.44f, 0.3f, note(10), 0.35f, 0, 0.2f, 3},
                                {0.66f, 0.9f, note(15), 0.4f, 0, 0.2f, 1.8f},
                                {0.66f, 0.9f, note(10), 0.25f, 0, 0.2f, 1.8f}});
    // Falls one semitone every 0.3 s, from about 523 Hz to 440 Hz, and the last note sags a
    // further 12 Hz.
    if (path == sound::kLoseJingle)
        return render(seconds, {{0.0f, 0.35f, note(3), 0.35f, 0, 0.2f, 3},
                                {0.3f, 0.35f, note(2), 0.35f, 0, 0.2f, 3},
                                {0.6f, 0.35f, note(1), 0.35f, 0, 0.2f, 3},
                                {0.9f, 0.7f, note(0), 0.4f, -12, 0.2f, 2}});
    return {};
}

void registerScreenSounds() {
    for (const std::string& path : screenSoundPaths()) {
        // Keeps a clip that is already registered, which also makes repeated calls harmless.
        if (eng::Resources::has<eng::AudioClip>(path)) continue;
        // The maker holds its own copy of the path, because it can run long after this loop has
        // ended.
        audio::registerSynthSound(
            path, path,
            [path] {
                audio::SampleBuffer b;
                b.sampleRate = kSoundRate;
                b.samples = synthesize(path);
                return b;
            },
            framesOf(secondsOf(path)));
    }
    // The catalogue's sounds this folder plays, when content has not registered them itself.
    for (const auto& entry : audio::soundCatalogue()) {
        if (eng::Resources::has<eng::AudioClip>(entry.path)) continue;
        // An entry without a frames function is registered with no length given.
        audio::registerSynthSound(entry.path, entry.path, entry.make,
                                  entry.frames ? std::optional<size_t>(entry.frames()) : std::nullopt);
    }
}

}  // namespace content::screens
