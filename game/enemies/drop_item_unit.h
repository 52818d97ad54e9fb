#pragma once
// A pickup on the ground: spins, lasts destroyTime seconds, and gives its
// effect once to the player who walks into it (ammunition, the lent weapon,
// gold, health, a Climb buff). A health pickup also heals an enemy with a
// supply skill that walks into it.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class SceneObject;
}
namespace kit {
class PlayerWeapons;
class WeaponBehavior;
}  // namespace kit

namespace game {

class dropItemUnit : public eng::Component {
    VS_COMPONENT(dropItemUnit)
  public:
    enum Type { AMMO = 0, WEAPON = 1, GOLD = 2, HEALTH = 3, HEADSHOT = 4, FURY = 5 };
    static constexpr int kLentWeaponSlot = 16;  // the weapon a weapon pickup lends
    // "ammo", "weapon", "gold", "health", "headShot", "fury" ("unknown" otherwise).
    static const char* typeName(int type);

    eng::AudioClipPtr pickupSound;
    int type = 0;
    int weaponNumber = 0;  // not used
    eng::Ref<eng::SceneObject> weaponObj;
    eng::Ref<kit::WeaponBehavior> WeaponBehaviorComponent;  // not used
    eng::Ref<kit::PlayerWeapons> PlayerWeaponsComponent;
    float timeCount = 0;
    float destroyTime = 30;

    void addbullete();
    void addWeapon();
    void addGold();
    void AddHP();
    void BuffHeadShoot();
    void BuffViolent();
    // The effect of `type` on the player.
    void applyEffect();
    // Taken (by the player or a supply run): it pays no more and is going.
    bool taken() const { return taken_; }
    float timeLeft() const { return destroyTime - timeCount; }

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;
    void inspect(eng::Inspector& in) override;

  private:
    void findPlayerWeapons();
    bool taken_ = false;
};

}  // namespace game
