#pragma once
// The NPC AI the enemies carry: a faction, a target, the state the damage
// rules read (damaged, hunting the player, the time of the last attack), the
// references an enemy's parts share (animator, voice, hit boxes, the player),
// and the registry of living NPCs. The object pools enable it when an enemy
// is handed out and disable it when it goes back; an enabled AI that has not
// died is in the registry. What an enemy does is its kind's own logic.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "kit/kit_layers.h"

namespace eng {
class Animator;
class AudioSource;
class Collider;
class SceneObject;
}  // namespace eng

namespace kit {

class FPSPlayer;

class AI : public eng::Component {
    VS_COMPONENT(AI)
  public:
    int factionNum = 2;  // the player's side is faction 1
    bool ignoreFriendlyFire = false;
    bool damaged = false;     // hurt by an attacker it noticed
    bool huntPlayer = false;  // after the player
    bool dead = false;
    float eyeHeight = 1.6f;   // above the object's position
    float attackedTime = -1;  // game time of the last attack on it
    int searchMask = layers::kNpcSearchMask;

    eng::Ref<eng::SceneObject> target;  // what it is after (null: nothing)
    float targetEyeHeight = 0;          // aim this far above the target's position
    eng::Ref<eng::SceneObject> playerObj;
    eng::Ref<FPSPlayer> FPSPlayerComponent;
    eng::Ref<eng::Animator> AnimatorComponent;
    eng::Ref<eng::AudioSource> vocalFx;
    std::vector<eng::Ref<eng::Collider>> colliders;  // its hit boxes

    // The NPCs enabled and alive, in the order they were registered.
    static std::vector<AI*> living();
    static int livingCount();

    // Goes after the player, aiming at `heightFraction` of the player's capsule height.
    void TargetPlayer(float heightFraction = 0.25f);
    void TargetObject(eng::SceneObject* o, float aimHeight = 1.0f);
    void ClearTarget();
    bool targetsPlayer() const;
    // The point it aims at (its target's position raised by targetEyeHeight).
    eng::Vector3 targetPoint() const;
    eng::Vector3 eyePoint() const;
    // The player stands behind it (outside its front half).
    bool playerIsBehind() const;
    // A clear line from its eye to the target on searchMask.
    bool canSeeTarget(float maxDistance = 100.0f) const;
    // Notes an attack now.
    void onAttacked();
    void StopVoice();
    // Its hit boxes stop colliding with the player's capsule (a corpse).
    void ignorePlayerCollisions();
    // Died: out of the registry for good (until enabled again by a pool).
    void unregister();

    void onCreate() override;
    void onCloned(const eng::CloneMap& map) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    void findPlayer();
    void add();
    void remove();
};

}  // namespace kit
