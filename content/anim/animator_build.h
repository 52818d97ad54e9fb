#pragma once
// Turns the clip tables into the animation module's shared clips and state
// machines: one controller per enemy kind, made once and shared by every
// copy of the kind's template, with every clip event already on its clip.
//
// States: each "AniState" value is an any-state transition keyed on the
// integer (blended over 0.15 s); the stagger ("AniHit") plays through before
// the keyed states take over again; a death on "Die" holds its last pose.
#include "content/anim/clip_tables.h"
#include "engine/anim/animator_controller.h"

namespace content::anim {

// How long a death state holds its fallen pose before anything keyed by
// "AniState" may take over (far longer than a corpse stays).
inline constexpr float kDeathHoldSeconds = 3600.0f;
inline constexpr float kStateBlendSeconds = 0.15f;

eng::AnimationClipPtr makeClip(const ClipDef& def);
eng::AnimatorControllerPtr makeController(const ControllerDef& def);
// The shared controller of a kind (made on first use).
eng::AnimatorControllerPtr sharedController(Kind kind);

}  // namespace content::anim
