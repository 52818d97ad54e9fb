/*
 * Makes the game's sound effects and music from sines, noise and filters, with no audio files.
 * Most effects go through burst (filtered noise plus a falling thump) or tones (a run of notes),
 * while render plays a Song's step patterns into a looping buffer. Noise generators start from
 * fixed seeds, so a sound comes out the same each time. Each maker works on its own buffer, noise
 * and filters and otherwise only reads constants, which lets makeAhead run them on other threads.
 * Lengths come from the same helpers and constants for the makers and for the catalogue's frame
 * counts, and the two must stay in step.
 */
#include "content/audio/sound_synth.h"

#include "content/audio/synth_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace content::audio {

namespace {

using synth::kRate;
using synth::kTwoPi;
using synth::LowPass;
using synth::make;
using synth::Noise;
using synth::normalise;

float t(size_t i) { return synth::at(i); }

// Exponential decay envelope with a short attack.
float env(float time, float attack, float decay) {
    // Linear rise from 0 to 1. With an attack of 0 this branch isn't taken at time 0, so nothing
    // is divided by zero.
    if (time < attack) return time / attack;
    // One `decay` after the peak the level is down to about 0.37, after three to about 0.05.
    return std::exp(-(time - attack) / decay);
}

// Noise burst through a low-pass, with a pitched body thump.
SampleBuffer burst(float seconds, float cutoff, float decay, float bodyHz, float bodyAmt, uint32_t seed) {
    SampleBuffer b = make(seconds);
    Noise n(seed);
    LowPass lp(cutoff);
    float phase = 0;
    for (size_t i = 0; i < b.samples.size(); ++i) {
        float tt = t(i);
        // The thump starts at three times bodyHz and drops quickly: for the rifle's 120 Hz it is
        // 360 Hz at first, about 208 Hz after 0.02 s, then settles at 120.
        float hz = bodyHz * (1.0f + 2.0f * std::exp(-tt / 0.02f));
        // Summed sample by sample because the pitch moves; this keeps the wave continuous.
        phase += kTwoPi * hz / kRate;
        b.samples[i] = lp(n.next()) * env(tt, 0.001f, decay) + bodyAmt * std::sin(phase) * env(tt, 0.001f, decay * 1.5f);
    }
    normalise(b);
    return b;
}

// One slot per note plus three decays of tail, so the last note has faded below 5% when the buffer
// ends. The coin's two notes give 0.08 * 2 + 0.15 * 3 = 0.61 s.
float tonesSeconds(size_t notes, float noteLen, float decay) {
    return noteLen * static_cast<float>(notes) + decay * 3;
}

SampleBuffer tones(const std::vector<std::pair<float, float>>& notes, float noteLen, float decay, float harmonics) {
    SampleBuffer b = make(tonesSeconds(notes.size(), noteLen, decay));
    for (size_t k = 0; k < notes.size(); ++k) {
        auto [hz, amp] = notes[k];
        size_t start = static_cast<size_t>(static_cast<float>(k) * noteLen * kRate);
        // A note rings on to the end of the buffer under the ones after it, hence the += below; it
        // is not cut off when the next begins.
        for (size_t i = start; i < b.samples.size(); ++i) {
            float tt = t(i - start);
            // `harmonics` is the level of an overtone one octave up.
            float s = std::sin(kTwoPi * hz * tt) + harmonics * std::sin(kTwoPi * hz * 2 * tt);
            b.samples[i] += amp * s * env(tt, 0.002f, decay);
        }
    }
    // Overlapping notes can add up past full scale, so the level is set once, after the last one.
    normalise(b, 0.7f);
    return b;
}

// --- music -------------------------------------------------------------------

float midiHz(int note) { return 440.0f * std::pow(2.0f, (static_cast<float>(note) - 69.0f) / 12.0f); }

// A piece as data for render(). Each pattern string needs 16 characters, since render reads steps
// 0 to 15 without checking the length, and the same bar of drums and bass repeats under every
// chord.
struct Song {
    float bpm;
    int root;                       // MIDI note of the key
    std::vector<int> chords;        // per bar: semitone offset of the chord root
    bool minor;
    const char* kick;               // 16 steps per bar, 'x' hit
    const char* snare;
    const char* hat;
    const char* bass;               // 16 steps: digits are scale degrees of the chord (0 root, 4 fifth, 7 octave), '.' rest
    float pad;                      // pad level
    uint32_t seed;
};

// A quarter of a beat per step, 16 steps per bar. The home song at 96 bpm has steps of 0.15625 s
// and bars of 2.5 s, so its 8 chords last 20 s.
float songSeconds(const Song& s) {
    return 60.0f / s.bpm / 4.0f * 16.0f * static_cast<float>(s.chords.size());
}

// Mixes the song bar by bar into one buffer: drums and bass step by step, then the pad for the
// whole bar. All voices add to what is there, and the sum is levelled at the end. The drums draw
// from one noise generator in playing order, so changing a pattern also changes the noise in later
// hits.
SampleBuffer render(const Song& s) {
    const int bars = static_cast<int>(s.chords.size());
    const float stepLen = 60.0f / s.bpm / 4.0f;
    SampleBuffer b = make(songSeconds(s));
    b.loop = true;
    Noise noise(s.seed);
    const size_t n = b.samples.size();
    // Calls `voice` once per sample, in order from its start, which the filters and noise inside
    // the voices rely on. A hit near the end of the song rings on into its beginning.
    auto addAt = [&](size_t start, float seconds, auto&& voice) {
        size_t len = static_cast<size_t>(seconds * kRate);
        for (size_t i = 0; i < len; ++i) b.samples[(start + i) % n] += voice(t(i));  // wraps for a seamless loop
    };
    for (int bar = 0; bar < bars; ++bar) {
        int chordRoot = s.root + s.chords[bar];
        // Semitones from the chord root to its third, used by both bass and pad.
        int third = s.minor ? 3 : 4;
        for (int step = 0; step < 16; ++step) {
            // Worked out from the song's start rather than by adding up step lengths, so rounding
            // to whole samples doesn't pile up over the bars.
            size_t at = static_cast<size_t>((static_cast<float>(bar * 16 + step)) * stepLen * kRate);
            if (s.kick[step] == 'x')
                addAt(at, 0.35f, [](float tt) {
                    float hz = 50.0f + 90.0f * std::exp(-tt / 0.03f);
                    return 0.9f * std::sin(kTwoPi * hz * tt) * std::exp(-tt / 0.12f);
                });
            if (s.snare[step] == 'x') {
                // A new filter for each hit, so nothing carries over from the last one.
                LowPass lp(5000);
                addAt(at, 0.25f, [&](float tt) {
                    return 0.45f * lp(noise.next()) * std::exp(-tt / 0.07f) + 0.2f * std::sin(kTwoPi * 190 * tt) * std::exp(-tt / 0.05f);
                });
            }
            if (s.hat[step] == 'x') addAt(at, 0.06f, [&](float tt) { return 0.12f * noise.next() * std::exp(-tt / 0.015f); });
            char bc = s.bass[step];
            if (bc >= '0' && bc <= '9') {
                int deg = bc - '0';
                // Degree 2 is the third, minor or major as the song says. A digit with no case of
                // its own counts as plain semitones, so '5' is 5 semitones up.
                int semis = deg == 0 ? 0 : deg == 2 ? third : deg == 4 ? 7 : deg == 7 ? 12 : deg;
                // Two octaves below the chord: root 45 with offset 0 and degree 0 gives note 21,
                // which is 27.5 Hz.
                float hz = midiHz(chordRoot - 24 + semis);
                LowPass lp(700);
                // Lasts 1.8 steps, so neighbouring notes overlap a little. The filter is held by
                // reference, which is fine because addAt finishes before `lp` goes out of scope.
                addAt(at, stepLen * 1.8f, [=, &lp](float tt) mutable {
                    // Sawtooth from -1 to 1: a quarter of the way through a cycle it is 0.5, at
                    // three quarters -0.5.
                    float saw = 2.0f * (hz * tt - std::floor(hz * tt + 0.5f));
                    return 0.35f * lp(saw) * env(tt, 0.005f, 0.18f);
                });
            }
        }
        // Pad: the chord held over the bar, soft attack.
        size_t barStart = static_cast<size_t>(static_cast<float>(bar * 16) * stepLen * kRate);
        float barLen = stepLen * 16.0f;
        // Root, third, fifth and octave.
        for (int voice : {0, third, 7, 12}) {
            float hz = midiHz(chordRoot + voice);
            addAt(barStart, barLen, [=](float tt) {
                // Rises over 0.4 s and falls to 0 over the bar's last 0.3 s, so the chord can
                // change at the bar line without a click.
                float e = std::min(1.0f, tt / 0.4f) * std::min(1.0f, (barLen - tt) / 0.3f);
                // The overtone is slightly sharp of the octave, so it beats slowly against the
                // octave voice: on a 110 Hz root, 221.1 Hz against 220.
                return s.pad * e * (std::sin(kTwoPi * hz * tt) + 0.3f * std::sin(kTwoPi * hz * 1.005f * 2 * tt));
            });
        }
    }
    normalise(b, 0.8f);
    return b;
}

// Each effect's length, so that a clip knows it without being made.
constexpr float kReloadSeconds = 1.0f;
constexpr float kExplosionSeconds = 2.0f;
constexpr float kFootstepSeconds = 0.18f;
constexpr float kBulletHitSeconds = 0.2f;
constexpr float kPlayerHurtSeconds = 0.3f;

// Used by shot() and by the catalogue, so a length changed here changes both. The last return
// covers values the switch doesn't name.
float shotSeconds(Shot kind) {
    switch (kind) {
        case Shot::Rifle: return 0.35f;
        case Shot::EnemyRifle: return 0.35f;
        case Shot::Pistol: return 0.25f;
        case Shot::Shotgun: return 0.6f;
        case Shot::Sniper: return 0.9f;
        case Shot::Rocket: return 1.0f;
    }
    return 0.3f;
}

// Variant 3, the one behind ZombieBeHit, is a short cry; the others are longer growls.
float zombieSeconds(int variant) { return variant == 3 ? 0.5f : 0.9f; }

// A sequence of tones: the notes, each note's length, the decay, the harmonics.
struct ToneSpec {
    // Pairs of frequency in Hz and loudness, played in order.
    std::vector<std::pair<float, float>> notes;
    float noteLen, decay, harmonics;
};
const ToneSpec kHeadShot{{{1320, 1}, {1760, 0.8f}}, 0.06f, 0.12f, 0.2f};
const ToneSpec kUiClick{{{1800, 1}}, 0.02f, 0.02f, 0.1f};
const ToneSpec kCoin{{{988, 1}, {1319, 1}}, 0.08f, 0.15f, 0.3f};
const ToneSpec kPickup{{{660, 1}, {880, 1}, {1100, 1}}, 0.06f, 0.1f, 0.2f};
const ToneSpec kDeath{{{392, 1}, {330, 1}, {262, 1}, {196, 1}}, 0.22f, 0.35f, 0.5f};

SampleBuffer tones(const ToneSpec& t) { return tones(t.notes, t.noteLen, t.decay, t.harmonics); }
// Gets the length without making the sound, through the same tonesSeconds that tones() uses.
size_t framesOf(const ToneSpec& t) { return synth::frameCount(tonesSeconds(t.notes.size(), t.noteLen, t.decay)); }

}  // namespace

SampleBuffer shot(Shot kind) {
    switch (kind) {
        case Shot::Rifle: return burst(shotSeconds(kind), 3500, 0.06f, 120, 0.6f, 11);
        case Shot::EnemyRifle: return burst(shotSeconds(kind), 2500, 0.07f, 100, 0.5f, 12);
        case Shot::Pistol: return burst(shotSeconds(kind), 4500, 0.04f, 180, 0.4f, 13);
        case Shot::Shotgun: return burst(shotSeconds(kind), 2000, 0.12f, 80, 0.8f, 14);
        case Shot::Sniper: return burst(shotSeconds(kind), 3000, 0.18f, 70, 0.9f, 15);
        // Adds a hiss over the low burst, with a slower 0.05 s attack. The burst is already
        // levelled, so the sum has to be levelled again.
        case Shot::Rocket: {
            SampleBuffer b = burst(shotSeconds(kind), 900, 0.35f, 60, 0.3f, 16);
            Noise n(17);
            for (size_t i = 0; i < b.samples.size(); ++i) b.samples[i] += 0.3f * n.next() * env(t(i), 0.05f, 0.4f);
            normalise(b);
            return b;
        }
    }
    return burst(shotSeconds(kind), 3000, 0.06f, 120, 0.5f, 11);
}

SampleBuffer reload() {
    // Two metallic clicks: magazine out, magazine in, bolt.
    SampleBuffer b = make(kReloadSeconds);
    Noise n(21);
    // Start times in seconds, each for one click of 0.08 s. The second loop condition keeps a
    // click that starts late inside the buffer.
    for (float at : {0.05f, 0.55f, 0.8f}) {
        size_t start = static_cast<size_t>(at * kRate);
        for (size_t i = 0; i < static_cast<size_t>(0.08f * kRate) && start + i < b.samples.size(); ++i) {
            float tt = t(i);
            // By the end of the 0.08 s the decay has reached about 0.001, so stopping there can't
            // be heard.
            b.samples[start + i] += (0.6f * n.next() + std::sin(kTwoPi * 2400 * tt)) * std::exp(-tt / 0.012f);
        }
    }
    normalise(b, 0.7f);
    return b;
}

// Two layers: a long, deep burst for the body and a brighter noise with a decay of 0.15 s for the
// crack at the start. Levelled again after the second is added.
SampleBuffer explosion() {
    SampleBuffer b = burst(kExplosionSeconds, 600, 0.5f, 45, 1.2f, 31);
    Noise n(32);
    LowPass lp(1800);
    for (size_t i = 0; i < b.samples.size(); ++i) b.samples[i] += 0.4f * lp(n.next()) * env(t(i), 0.002f, 0.15f);
    normalise(b, 0.95f);
    return b;
}

// The variant changes both filter and seed: 0 to 3 give cutoffs of 900, 1050, 1200 and 1350 Hz.
// From 4 on the cutoffs repeat with different noise.
SampleBuffer footstep(int variant) {
    return burst(kFootstepSeconds, 900.0f + 150.0f * static_cast<float>(variant % 4), 0.03f, 70, 0.5f,
                 41u + static_cast<uint32_t>(variant));
}

SampleBuffer bulletHit() { return burst(kBulletHitSeconds, 5000, 0.025f, 300, 0.3f, 51); }

SampleBuffer headShot() { return tones(kHeadShot); }

SampleBuffer zombieVoice(int variant) {
    // A growl: a low pulse wave wobbling in pitch through a vowel-like low-pass.
    float base = 90.0f + 18.0f * static_cast<float>(variant % 4);
    float len = zombieSeconds(variant);
    SampleBuffer b = make(len);
    Noise n(61u + static_cast<uint32_t>(variant));
    LowPass lp(900);
    float phase = 0;
    for (size_t i = 0; i < b.samples.size(); ++i) {
        float tt = t(i);
        // Wobbles by 15% about 5.5 times a second. Variant 3 also starts 60% higher and slides
        // down: from about 230 Hz to its base of 144, before the wobble.
        float hz = base * (1.0f + 0.15f * std::sin(kTwoPi * 5.5f * tt) + (variant == 3 ? 0.6f * (1 - tt / len) : 0.0f));
        // Counted in cycles, not radians, because the pulse below needs only the fractional part.
        phase += hz / kRate;
        // High for 30% of the cycle and low for 70%. The uneven levels nearly cancel (0.3 - 0.28 =
        // 0.02), so the wave stays centred close to zero.
        float pulse = (phase - std::floor(phase)) < 0.3f ? 1.0f : -0.4f;
        // Fades in over 0.05 s and out over the last 0.15 s, so neither end clicks.
        float e = std::min(1.0f, tt / 0.05f) * std::min(1.0f, (len - tt) / 0.15f);
        b.samples[i] = lp(pulse + 0.3f * n.next()) * e;
    }
    normalise(b, 0.8f);
    return b;
}

SampleBuffer uiClick() { return tones(kUiClick); }

SampleBuffer coin() { return tones(kCoin); }

SampleBuffer pickup() { return tones(kPickup); }

SampleBuffer playerHurt() { return burst(kPlayerHurtSeconds, 1200, 0.08f, 150, 0.6f, 71); }

SampleBuffer death() { return tones(kDeath); }

namespace {

const Song& battleSong(int track) {
    static const Song songs[] = {
        {124, 45, {0, 0, 3, 5, 0, 0, 7, 5}, true, "x...x...x...x...", "....x.......x...", "x.x.x.x.x.x.x.x.",
         "0..0..4.0..7.4..", 0.05f, 101},
        {138, 40, {0, 5, 3, 7, 0, 5, 10, 7}, true, "x..x..x.x..x..x.", "....x.......x..x", "xxxxxxxxxxxxxxxx",
         "0.0.7.0.0.4.0.2.", 0.04f, 102},
        {112, 43, {0, 8, 3, 10, 0, 8, 5, 7}, true, "x.......x.x.....", "....x.......x...", "..x...x...x...x.",
         "0...0.4.0...2.4.", 0.06f, 103},
    };
    // Out-of-range tracks use the nearest song: -1 plays 0 and 7 plays 2. A song added to the
    // table is reached only if the upper bound grows with it.
    return songs[std::clamp(track, 0, 2)];
}

const Song& homeSong() {
    static const Song home{96, 48, {0, 7, 9, 5, 0, 7, 5, 7}, false, "x.......x.......", "....x.......x...",
                           "x...x...x...x...", "0.....4.0...7...", 0.08f, 104};
    return home;
}

}  // namespace

SampleBuffer battleMusic(int track) { return render(battleSong(track)); }
SampleBuffer homeMusic() { return render(homeSong()); }
// Looks the song up through battleSong as battleMusic does, so an out-of-range track gets the
// length of the song that really plays.
size_t battleMusicFrames(int track) { return synth::frameCount(songSeconds(battleSong(track))); }
size_t homeMusicFrames() { return synth::frameCount(songSeconds(homeSong())); }

// The one list that registerSounds and makeAhead both walk; a sound added here is known to both.
// An entry holds the resource path, a function that makes the samples and one that only works out
// their number. Change the last two together, or the clip announces a length its samples don't
// have. The list is built on the first call and stays put, so references into it remain valid.
const std::vector<SoundEntry>& soundCatalogue() {
    static const std::vector<SoundEntry> list{
        {"Audio/Shot_Rifle", [] { return shot(Shot::Rifle); }, [] { return synth::frameCount(shotSeconds(Shot::Rifle)); }},
        {"Audio/Shot_Pistol", [] { return shot(Shot::Pistol); }, [] { return synth::frameCount(shotSeconds(Shot::Pistol)); }},
        {"Audio/Shot_Shotgun", [] { return shot(Shot::Shotgun); }, [] { return synth::frameCount(shotSeconds(Shot::Shotgun)); }},
        {"Audio/Shot_Sniper", [] { return shot(Shot::Sniper); }, [] { return synth::frameCount(shotSeconds(Shot::Sniper)); }},
        {"Audio/Shot_Rocket", [] { return shot(Shot::Rocket); }, [] { return synth::frameCount(shotSeconds(Shot::Rocket)); }},
        {"Audio/Shot_EnemyRifle", [] { return shot(Shot::EnemyRifle); },
         [] { return synth::frameCount(shotSeconds(Shot::EnemyRifle)); }},
        {"Audio/Reload", [] { return reload(); }, [] { return synth::frameCount(kReloadSeconds); }},
        {"Audio/Explosion", [] { return explosion(); }, [] { return synth::frameCount(kExplosionSeconds); }},
        {"Audio/Footstep0", [] { return footstep(0); }, [] { return synth::frameCount(kFootstepSeconds); }},
        {"Audio/Footstep1", [] { return footstep(1); }, [] { return synth::frameCount(kFootstepSeconds); }},
        {"Audio/Footstep2", [] { return footstep(2); }, [] { return synth::frameCount(kFootstepSeconds); }},
        {"Audio/Footstep3", [] { return footstep(3); }, [] { return synth::frameCount(kFootstepSeconds); }},
        {"Audio/BulletHit", [] { return bulletHit(); }, [] { return synth::frameCount(kBulletHitSeconds); }},
        {"Audio/HeadShot", [] { return headShot(); }, [] { return framesOf(kHeadShot); }},
        {"Audio/ZombieAttack0", [] { return zombieVoice(0); }, [] { return synth::frameCount(zombieSeconds(0)); }},
        {"Audio/ZombieAttack1", [] { return zombieVoice(1); }, [] { return synth::frameCount(zombieSeconds(1)); }},
        {"Audio/ZombieAttack2", [] { return zombieVoice(2); }, [] { return synth::frameCount(zombieSeconds(2)); }},
        {"Audio/ZombieBeHit", [] { return zombieVoice(3); }, [] { return synth::frameCount(zombieSeconds(3)); }},
        {"Audio/UIClick", [] { return uiClick(); }, [] { return framesOf(kUiClick); }},
        {"Audio/Coin", [] { return coin(); }, [] { return framesOf(kCoin); }},
        {"Audio/Pickup", [] { return pickup(); }, [] { return framesOf(kPickup); }},
        {"Audio/PlayerHurt", [] { return playerHurt(); }, [] { return synth::frameCount(kPlayerHurtSeconds); }},
        {"Audio/Death", [] { return death(); }, [] { return framesOf(kDeath); }},
        {"Audio/Music/Battle0", [] { return battleMusic(0); }, [] { return battleMusicFrames(0); }},
        {"Audio/Music/Battle1", [] { return battleMusic(1); }, [] { return battleMusicFrames(1); }},
        {"Audio/Music/Battle2", [] { return battleMusic(2); }, [] { return battleMusicFrames(2); }},
        {"Audio/Music/Home", [] { return homeMusic(); }, [] { return homeMusicFrames(); }},
    };
    return list;
}

}  // namespace content::audio
