/*
 * Synthesizes the weapon sounds and registers each under a resource path. Most makers mix clicks
 * and slides into one buffer by addition, while shots and swings are computed sample by sample;
 * each maker ends with normalise. Registration walks weaponOrder() and hands over a callback plus
 * a frame count, so samples are made only when the callback runs. The buffer lengths and those
 * frame counts come from the same values and have to stay equal.
 */
#include "content/weapons/weapon_sounds.h"

#include "content/audio/synth_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/resources.h"

namespace content::weapons {

namespace {

using audio::synth::at;
using audio::synth::kRate;
using audio::synth::kTwoPi;
using audio::synth::LowPass;
using audio::synth::make;
using audio::synth::normalise;

// Weapon sounds draw their own family of noise.
struct Noise : audio::synth::Noise {
    explicit Noise(uint32_t seed) : audio::synth::Noise(seed, 7u) {}
};

// A short metallic click at `start` seconds.
void click(audio::SampleBuffer& b, float start, float hz, float level, Noise& n) {
    size_t s = static_cast<size_t>(start * kRate);
    // Adds onto what is there, so clicks may overlap. At 0.07 s the decay has brought the level to
    // about 0.1 percent, so the cut isn't heard; a click near the buffer's end is shortened.
    for (size_t i = 0; i < static_cast<size_t>(0.07f * kRate) && s + i < b.samples.size(); ++i) {
        float t = at(i);
        b.samples[s + i] += level * (0.5f * n.next() + std::sin(kTwoPi * hz * t)) * std::exp(-t / 0.01f);
    }
}

// A soft slide (cloth, a magazine drawn out) from `start` for `length` seconds.
void slide(audio::SampleBuffer& b, float start, float length, float cutoff, float level, Noise& n) {
    LowPass lp(cutoff);
    size_t s = static_cast<size_t>(start * kRate);
    size_t len = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < len && s + i < b.samples.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(len);
        // The half sine is near 0 at both ends, so a slide starts and stops without a step. A zero
        // length never enters the loop, which keeps t from dividing by zero.
        b.samples[s + i] += level * lp(n.next()) * std::sin(t * 3.14159f);
    }
}

// Each sound's length, so that a clip knows it without being made.
constexpr float kReloadSeconds = 1.2f;
constexpr float kReload2Seconds = 0.35f;
constexpr float kDrawSeconds = 0.3f;
constexpr float kDryClickSeconds = 0.12f;
constexpr float kPinPullSeconds = 0.35f;
constexpr float kSwingSeconds = 0.3f;
constexpr float kBounceSeconds = 0.2f;

}  // namespace

audio::SampleBuffer gunshot(const ShotSound& s, unsigned seed) {
    audio::SampleBuffer b = make(s.seconds);
    Noise n(seed);
    LowPass body(s.cutoff), rumble(220);
    float phase = 0;
    for (size_t i = 0; i < b.samples.size(); ++i) {
        float t = at(i);
        float attack = std::min(1.0f, t / 0.0008f);
        // The floor on the decay keeps the division finite when a weapon sets 0.
        float noise = body(n.next()) * std::exp(-t / std::max(s.decay, 0.005f));
        // The thump drops in pitch: with bodyHz 120 it starts at 420 Hz and is near 230 Hz after
        // 15 ms.
        float hz = s.bodyHz * (1.0f + 2.5f * std::exp(-t / 0.015f));
        // Summing a phase step per sample keeps the sine continuous while hz changes; sin(kTwoPi *
        // hz * t) would give wrong pitches during the drop.
        phase += kTwoPi * hz / kRate;
        float thump = s.body * std::sin(phase) * std::exp(-t / std::max(s.decay * 1.6f, 0.005f));
        float crack = s.crack * n.next() * std::exp(-t / 0.004f);
        // The tail skips the attack ramp and fades more slowly: for the default 0.35 s shot its
        // time constant is about 0.12 s, against 0.06 s for the noise.
        float tail = s.tail * rumble(n.next()) * std::exp(-t / std::max(s.seconds * 0.35f, 0.01f)) * 3.0f;
        b.samples[i] = attack * (noise + thump + crack) + tail;
    }
    normalise(b, 0.9f);
    return b;
}

// Builds the 1.2 s first stage of a reload, or the 0.35 s closing stage when second is true. Click
// times have to fit the chosen buffer, as anything past its end is dropped.
audio::SampleBuffer reloadSound(ReloadKind kind, bool second) {
    Noise n(second ? 77 : 41 + static_cast<unsigned>(kind));
    audio::SampleBuffer b = make(second ? kReload2Seconds : kReloadSeconds);
    switch (kind) {
        case ReloadKind::Pistol:
            if (second) {
                click(b, 0.02f, 2600, 0.9f, n);  // slide release
            } else {
                click(b, 0.05f, 1800, 0.7f, n);
                slide(b, 0.1f, 0.25f, 1500, 0.2f, n);
                click(b, 0.55f, 2200, 0.9f, n);
            }
            break;
        case ReloadKind::Rifle:
            if (second) {
                click(b, 0.02f, 1900, 0.8f, n);
                click(b, 0.12f, 2500, 0.9f, n);  // bolt forward
            } else {
                click(b, 0.05f, 1500, 0.7f, n);  // magazine out
                slide(b, 0.12f, 0.35f, 1200, 0.25f, n);
                click(b, 0.7f, 1700, 1.0f, n);  // magazine in
            }
            break;
        case ReloadKind::Shell:
            slide(b, 0.0f, 0.12f, 2000, 0.3f, n);
            click(b, second ? 0.05f : 0.15f, 1200, 0.9f, n);  // a shell pushed in
            break;
        case ReloadKind::Bolt:
            if (second) {
                click(b, 0.02f, 1400, 0.9f, n);
                click(b, 0.16f, 2100, 0.9f, n);
            } else {
                click(b, 0.05f, 1300, 0.8f, n);  // bolt up and back
                click(b, 0.2f, 1900, 0.7f, n);
                slide(b, 0.3f, 0.3f, 1000, 0.2f, n);
                click(b, 0.8f, 1600, 1.0f, n);
            }
            break;
        case ReloadKind::Belt:
            if (second) {
                click(b, 0.02f, 1100, 1.0f, n);  // cover shut
            } else {
                click(b, 0.05f, 900, 0.9f, n);  // cover up
                slide(b, 0.15f, 0.5f, 2500, 0.3f, n);
                click(b, 0.75f, 1300, 0.8f, n);
                click(b, 0.9f, 1000, 1.0f, n);
            }
            break;
        case ReloadKind::None:
            break;
    }
    normalise(b, 0.7f);
    return b;
}

audio::SampleBuffer drawSound() {
    Noise n(91);
    audio::SampleBuffer b = make(kDrawSeconds);
    slide(b, 0.0f, 0.2f, 1800, 0.4f, n);
    click(b, 0.18f, 2000, 0.5f, n);
    normalise(b, 0.5f);
    return b;
}

audio::SampleBuffer dryClick() {
    Noise n(93);
    audio::SampleBuffer b = make(kDryClickSeconds);
    click(b, 0.0f, 3200, 1.0f, n);
    normalise(b, 0.6f);
    return b;
}

audio::SampleBuffer pinPull() {
    Noise n(95);
    audio::SampleBuffer b = make(kPinPullSeconds);
    click(b, 0.02f, 3400, 0.6f, n);
    // The ring starts after the click has ended at 0.09 s, with t counted from 0.1 s so that it
    // begins at phase 0.
    for (size_t i = static_cast<size_t>(0.1f * kRate); i < b.samples.size(); ++i) {
        float t = at(i) - 0.1f;
        // Because t also multiplies the 900, the pitch climbs by 1800 Hz per second, from 2800 Hz
        // to 3250 Hz at the end, 0.25 s later.
        b.samples[i] += 0.5f * std::sin(kTwoPi * (2800 + 900 * t) * t) * std::exp(-t / 0.06f);  // the ring
    }
    normalise(b, 0.6f);
    return b;
}

// pitch scales only the filter's cutoff and has to be above 0; at 1 the cutoff runs from 600 Hz up
// to 4100 Hz at mid-swing and back.
audio::SampleBuffer swingSound(float pitch) {
    Noise n(97);
    audio::SampleBuffer b = make(kSwingSeconds);
    float y = 0;
    for (size_t i = 0; i < b.samples.size(); ++i) {
        float t = at(i) / kSwingSeconds;
        float shape = std::sin(t * 3.14159f);
        // Noise through a low-pass that opens and closes: the air past the blade.
        float cutoff = (600 + 3500 * shape) * pitch;
        // The one-pole filter's coefficient is worked out again for each sample because the cutoff
        // moves; y carries the filter's state.
        float a = 1.0f - std::exp(-kTwoPi * cutoff / kRate);
        y += a * (n.next() - y);
        b.samples[i] = y * shape;
    }
    normalise(b, 0.6f);
    return b;
}

audio::SampleBuffer bounceSound() {
    Noise n(99);
    audio::SampleBuffer b = make(kBounceSeconds);
    click(b, 0.0f, 900, 1.0f, n);
    click(b, 0.03f, 1400, 0.4f, n);
    normalise(b, 0.5f);
    return b;
}

namespace {
void add(const std::string& path, float seconds, std::function<audio::SampleBuffer()> makeBuffer) {
    // The second argument is the path after "Weapons/" (8 characters): Audio/Weapons/GrenadeBounce
    // gives GrenadeBounce. The path has to contain that part.
    audio::registerSynthSound(path, path.substr(path.find("Weapons/") + 8), std::move(makeBuffer),
                              audio::synth::frameCount(seconds));
}
}  // namespace

void registerWeaponSounds() {
    for (const WeaponDef& w : weaponOrder()) {
        // The callbacks keep this pointer and may run long after the loop, so the vector behind
        // weaponOrder() has to stay alive and unmoved.
        const WeaponDef* p = &w;
        const bool melee = w.meleeDelay > 0;
        // Tested before the model, so a positive meleeDelay wins; melee weapons get only Fire and
        // Draw.
        if (melee) {
            // A bodyHz of 120 gives pitch 0.4, a cutoff between 240 and 1640 Hz.
            add(soundPath(w, "Fire"), kSwingSeconds, [p] { return swingSound(p->sound.bodyHz / 300.0f); });
        } else if (w.model == Model::Grenade) {
            add(soundPath(w, "Fire"), kSwingSeconds, [] { return swingSound(0.6f); });
            add(soundPath(w, "Reload"), kPinPullSeconds, [] { return pinPull(); });
        } else {
            add(soundPath(w, "Fire"), w.sound.seconds,
                [p] { return gunshot(p->sound, 1000u + static_cast<unsigned>(p->slot)); });
            add(soundPath(w, "Reload"), kReloadSeconds, [p] { return reloadSound(p->reload, false); });
            add(soundPath(w, "Reload2"), kReload2Seconds, [p] { return reloadSound(p->reload, true); });
            add(soundPath(w, "Empty"), kDryClickSeconds, [] { return dryClick(); });
        }
        add(soundPath(w, "Draw"), kDrawSeconds, [] { return drawSound(); });
    }
    add("Audio/Weapons/GrenadeBounce", kBounceSeconds, [] { return bounceSound(); });
}

}  // namespace content::weapons
