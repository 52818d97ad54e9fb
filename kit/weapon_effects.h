#pragma once
// Impact, explosion and tracer effects. One component (on the player's
// weapon root) keeps a few copies of each effect in the scene and moves them
// to where they are needed, so a burst of fire never creates objects.
//
// Surfaces: enemy hit boxes, NPC bodies and ragdolls bleed; metal props
// (tag "Metal", or named like a can, barrel, container, tank, lamp, fence or
// vehicle) spark; water splashes; everything else throws dust.
#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class SceneObject;
struct RaycastHit;
}  // namespace eng

namespace kit {

enum class Surface { Dust = 0, Spark = 1, Blood = 2, Water = 3 };

class WeaponEffects : public eng::Component {
    VS_COMPONENT(WeaponEffects)
  public:
    static Surface surfaceOf(const eng::SceneObject* o);

    int poolSize = 6;  // copies of each effect
    eng::AudioClipPtr impactSnd, fleshSnd, metalSnd, explosionSnd;

    // The impact of a shot (or a melee hit) on what the ray touched.
    void ImpactEffects(const eng::RaycastHit& hit, bool melee = false);
    void ImpactEffects(const eng::Vector3& point, const eng::Vector3& normal, Surface surface,
                       bool melee = false);
    // A blast's fire and sparks (with its sound); its smoke (a blast plays both).
    void ExplosionEffect(const eng::Vector3& position);
    void SmokeExplosionEffect(const eng::Vector3& position);
    // A streak from `from` to `to` (enemy shots).
    void BulletTracers(const eng::Vector3& from, const eng::Vector3& to);

    // How many effects of each kind were played (dust, spark, blood, water, explosion, smoke, tracer).
    const std::array<int, 7>& played() const { return played_; }

    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

  private:
    enum Kind { kDust, kSpark, kBlood, kWater, kExplosion, kSmoke, kTracer, kKinds };
    eng::SceneObject* take(Kind k);
    eng::SceneObject* make(Kind k);
    std::array<std::vector<eng::Ref<eng::SceneObject>>, kKinds> pools_;
    std::array<int, kKinds> next_{};
    std::array<int, 7> played_{};
};

}  // namespace kit
