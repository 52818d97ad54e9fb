#pragma once
// The humanoid rig every enemy is made of: a tree of bone objects with the
// names the game looks up, one rigid low-poly part per bone, hit boxes on
// the enemy hit-box layer, and a weapon in the hands.
//
//   Model
//     Hips
//       Spine / Chest / Neck / Head / HeadBox (the head's own hit box)
//       Chest / LeftUpperArm / LeftLowerArm / LeftHand
//       Chest / RightUpperArm / RightLowerArm / RightHand / <weapon>
//       LeftUpperLeg / LeftLowerLeg / LeftFoot (and Right...)
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class SceneObject;
}

namespace content::art {

enum class WeaponKind { None, Rifle, RocketLauncher, Pistol };

struct HumanoidDef {
    float scale = 1.0f;
    eng::Color skin = eng::Color::hex(0xd2a07c);
    eng::Color shirt = eng::Color::hex(0x5d6b3c);
    eng::Color pants = eng::Color::hex(0x4a5233);
    eng::Color boots = eng::Color::hex(0x2b2620);
    eng::Color gear = eng::Color::hex(0x3c3f2e);  // helmet, vest, belts
    bool helmet = true;
    bool armour = false;     // vest plates on chest and shoulders
    bool zombie = false;     // hunched, torn clothes, glowing eyes
    bool cap = false;        // a soft cap instead of a helmet
    bool glasses = true;     // optional outfit parts (hidden; shown at random by the soldier)
    bool scarf = true;
    float bulk = 1.0f;       // width of torso and limbs
    WeaponKind rightHand = WeaponKind::Rifle;
    WeaponKind leftHand = WeaponKind::None;  // the armed boss carries a second rifle
};

// The bone names in creation order (for tests and the validator).
const std::vector<std::string>& humanoidBoneNames();

// Builds the rig under `parent` and returns its "Model" object.
eng::SceneObject* buildHumanoid(eng::SceneObject* parent, const HumanoidDef& def);

// A weapon model whose grip is at the origin and whose muzzle points along +z;
// its child "Muzzle" marks the barrel's end.
eng::SceneObject* buildWeapon(eng::SceneObject* parent, WeaponKind kind, const std::string& name);

}  // namespace content::art
