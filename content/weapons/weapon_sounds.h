#pragma once
// The weapons' synthesized sounds, on the same sample buffers as the rest of
// the game's effects: every gun's shot from its own parameters (so an AK47
// and an M4A1 never sound alike), reloads per mechanism, and the handling
// sounds (draw, dry click, pin, swing, grenade bounce).
#include "content/audio/sound_synth.h"
#include "content/weapons/weapon_order.h"

namespace content::weapons {

audio::SampleBuffer gunshot(const ShotSound& s, unsigned seed);
audio::SampleBuffer reloadSound(ReloadKind kind, bool second);
audio::SampleBuffer drawSound();
audio::SampleBuffer dryClick();
audio::SampleBuffer pinPull();
audio::SampleBuffer swingSound(float pitch);
audio::SampleBuffer bounceSound();

// Registers "Audio/Weapons/<name>/Fire", "Reload", "Reload2", "Empty" and
// "Draw" for every weapon, and "Audio/Weapons/GrenadeBounce", as clips built
// on first load (no-op without the audio module).
void registerWeaponSounds();

}  // namespace content::weapons
