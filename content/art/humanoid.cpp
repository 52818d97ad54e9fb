/*
 * Builds the character rig and the weapons it holds as a tree of scene objects, one rigid mesh per
 * body part. buildHumanoid works from the hips outward, since each joint is placed in its parent's
 * frame and needs that parent to exist first. For each part it makes the joint, fills a
 * MeshBuilder, attaches the mesh and, on the parts that can be hit, a box on the enemy layer.
 * Hands that hold something get a buildWeapon model as a child, so it follows the arm. Turning a
 * joint later carries everything below it along.
 */
#include "content/art/humanoid.h"

#include <vector>

#include "content/art/mesh_builder.h"
#include "content/attach.h"
#include "engine/core/scene_object.h"
#include "kit/kit_layers.h"

namespace content::art {

using eng::Color;
using eng::Quaternion;
using eng::SceneObject;
using eng::Vector3;

// The list is typed by hand, not collected from buildHumanoid, so a bone added, renamed or
// reordered there has to be changed here too. Model, the weapons with their Muzzle, the glasses
// and the scarf are not in it.
const std::vector<std::string>& humanoidBoneNames() {
    static const std::vector<std::string> names{
        "Hips",         "Spine",        "Chest",         "Neck",          "Head",          "HeadBox",
        "LeftUpperArm", "LeftLowerArm", "LeftHand",      "RightUpperArm", "RightLowerArm", "RightHand",
        "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot"};
    return names;
}

namespace {

SceneObject* bone(const std::string& name, SceneObject* parent, const Vector3& localPos) {
    SceneObject* b = SceneObject::create(name, parent);
    b->transform().setLocalPosition(localPos);
    return b;
}

// A limb part hanging down from its joint.
std::shared_ptr<eng::Mesh> limb(float length, float width, const Color& c, const Color& end, float endLen) {
    MeshBuilder b("limb");
    // The box is centred half a length below the origin, so it runs from y = 0 down to -length and
    // swings about the joint when the bone turns.
    b.shadedBox({0, -length * 0.5f, 0}, {width, length, width}, c);
    // The end piece covers the last endLen of the limb and is 5% wider, so its sides stand outside
    // the limb's instead of coinciding with them. For a lower leg of 0.4 with a 0.14 boot it is
    // centred at -0.33 and spans -0.26 to -0.40.
    if (endLen > 0) b.shadedBox({0, -length + endLen * 0.5f, 0}, {width * 1.05f, endLen, width * 1.05f}, end);
    return b.build();
}

// Puts the layer and the box on the object itself, with `center` in that object's frame, so the
// box moves with the bone.
void hitBox(SceneObject* o, const Vector3& size, const Vector3& center) {
    o->setLayer(kit::layers::Enemy);
    attachBox(o, size, center);
}

}  // namespace

SceneObject* buildWeapon(SceneObject* parent, WeaponKind kind, const std::string& name) {
    SceneObject* w = SceneObject::create(name, parent);
    MeshBuilder b(name);
    Color metal = Color::hex(0x2a2c2e), wood = Color::hex(0x7a4a26), olive = Color::hex(0x55603a);
    float muzzle = 0.6f;
    switch (kind) {
        case WeaponKind::Rifle:
            b.box({0, 0.04f, 0.15f}, {0.06f, 0.09f, 0.45f}, metal);   // receiver
            b.box({0, 0.06f, 0.5f}, {0.025f, 0.025f, 0.3f}, metal);   // barrel
            b.box({0, 0.03f, 0.35f}, {0.05f, 0.05f, 0.15f}, wood);    // handguard
            b.box({0, -0.02f, -0.22f}, {0.05f, 0.1f, 0.3f}, wood);    // stock
            b.box({0, -0.08f, 0.12f}, {0.04f, 0.16f, 0.07f}, metal);  // magazine
            b.box({0, -0.05f, -0.02f}, {0.035f, 0.1f, 0.04f}, wood);  // grip
            // Just past the barrel, which is centred at 0.5 and 0.3 long and so ends at 0.65. The
            // pistol follows the same rule: its slide ends at 0.15 and its muzzle is at 0.16. Move
            // these together with the boxes.
            muzzle = 0.66f;
            break;
        case WeaponKind::RocketLauncher:
            muzzle = 0.75f;  // built below, lying along +z
            break;
        case WeaponKind::Pistol:
            b.box({0, 0.04f, 0.06f}, {0.035f, 0.05f, 0.18f}, metal);
            b.box({0, -0.03f, 0}, {0.03f, 0.1f, 0.05f}, metal);
            muzzle = 0.16f;
            break;
        case WeaponKind::None:
            break;
    }
    // The rocket launcher lies on the shoulder: its tube is rotated along +z already.
    if (kind == WeaponKind::RocketLauncher) {
        MeshBuilder tube("launcher");
        // The cylinder is built along y, and this quarter turn about x lays it along z. The tube's
        // y range of -0.5 to 0.6 becomes the same range in z.
        tube.push({0, 0, 0}, Quaternion::euler(90, 0, 0));
        tube.cylinder({0, -0.5f, -0.1f}, 0.07f, 0.07f, 1.1f, 8, olive);
        tube.pop();
        tube.box({0, -0.08f, 0}, {0.04f, 0.14f, 0.05f}, metal);
        tube.box({0.07f, 0.09f, 0.05f}, {0.04f, 0.06f, 0.12f}, metal);
        tube.push({0, 0.1f, 0.62f}, Quaternion::euler(90, 0, 0));
        tube.cylinder({0, -0.1f, -0.1f}, 0.08f, 0.04f, 0.16f, 8, Color::hex(0x8a2a1a));
        tube.pop();
        attachMesh(w, tube.build(), true, Look::Character);
    } else if (kind != WeaponKind::None) {
        attachMesh(w, b.build(), true, Look::Character);
    }
    // Made for every kind, None included, so a weapon object has a Muzzle child even when it has
    // no mesh.
    SceneObject* m = SceneObject::create("Muzzle", w);
    m->transform().setLocalPosition({0, kind == WeaponKind::RocketLauncher ? 0.0f : 0.06f, muzzle});
    return w;
}

SceneObject* buildHumanoid(SceneObject* parent, const HumanoidDef& s) {
    SceneObject* model = SceneObject::create("Model", parent);
    // The scale sits on Model alone and reaches the whole tree through it, so the sizes and
    // offsets below are all for scale 1. There the ankle is at 0.95 - 0.06 - 0.42 - 0.4 = 0.07 and
    // the sole at 0.005, which puts the model's origin at the feet. Changing a leg length means
    // changing the hip height as well.
    model->transform().setLocalScale(Vector3::one() * s.scale);
    // Bulk goes into widths and depths and never into heights, so the joints still meet end to end
    // at any bulk.
    const float k = s.bulk;
    Color vest = s.armour ? s.gear : s.shirt;

    SceneObject* hips = bone("Hips", model, {0, 0.95f, 0});
    {
        MeshBuilder b("hips");
        b.shadedBox({0, 0, 0}, {0.34f * k, 0.18f, 0.2f * k}, s.pants);
        b.box({0, 0.08f, 0}, {0.35f * k, 0.05f, 0.21f * k}, s.gear);  // belt
        attachMesh(hips, b.build(), true, Look::Character);
        hitBox(hips, {0.34f * k, 0.2f, 0.22f * k}, {});
    }
    SceneObject* spine = bone("Spine", hips, {0, 0.1f, 0});
    {
        MeshBuilder b("spine");
        b.shadedBox({0, 0.1f, 0}, {0.32f * k, 0.2f, 0.19f * k}, s.shirt);
        attachMesh(spine, b.build(), true, Look::Character);
        hitBox(spine, {0.32f * k, 0.2f, 0.2f * k}, {0, 0.1f, 0});
    }
    SceneObject* chest = bone("Chest", spine, {0, 0.2f, 0});
    {
        MeshBuilder b("chest");
        b.shadedBox({0, 0.14f, 0}, {0.4f * k, 0.3f, 0.22f * k}, s.shirt);
        // The vest is a second box around the shirt, pushed 0.02 forward. At bulk 1 its front is
        // at 0.14 against the shirt's 0.11, while at the back the shirt reaches -0.11 and the vest
        // -0.10, so the shirt shows there.
        if (s.armour) {
            b.shadedBox({0, 0.14f, 0.02f}, {0.42f * k, 0.26f, 0.24f * k}, vest);
            for (float sx : {-1.f, 1.f}) b.shadedBox({sx * 0.2f * k, 0.27f, 0}, {0.12f, 0.06f, 0.2f * k}, vest);
        }
        if (s.zombie) {
            // Torn shirt: a darker rip and exposed ribs.
            b.box({0.06f, 0.1f, 0.115f * k}, {0.12f, 0.14f, 0.01f}, Color::hex(0x6b2a22));
            // The ribs are centred a little in front of the rip so that they are drawn over it, at
            // heights 0.05, 0.09 and 0.13 inside its span of 0.03 to 0.17.
            for (int i = 0; i < 3; ++i) b.box({0.06f, 0.05f + 0.04f * static_cast<float>(i), 0.12f * k}, {0.1f, 0.012f, 0.01f}, Color::hex(0xd8cfb8));
        }
        attachMesh(chest, b.build(), true, Look::Character);
        hitBox(chest, {0.4f * k, 0.3f, 0.24f * k}, {0, 0.14f, 0});
    }
    SceneObject* neck = bone("Neck", chest, {0, 0.3f, 0});
    {
        MeshBuilder b("neck");
        b.box({0, 0.04f, 0}, {0.1f, 0.08f, 0.1f}, s.skin);
        attachMesh(neck, b.build(), true, Look::Character);
        // Closes the gap between the chest's box and the head's: a shot at eye
        // height on a soldier of the player's height passes just there.
        hitBox(neck, {0.16f * k, 0.12f, 0.16f * k}, {0, 0.04f, 0});
    }
    SceneObject* head = bone("Head", neck, {0, 0.08f, 0});
    {
        MeshBuilder b("head");
        b.shadedBox({0, 0.12f, 0.01f}, {0.2f, 0.24f, 0.22f}, s.skin);
        Color eye = s.zombie ? Color::hex(0xe8ff4a) : Color::hex(0x1a1a1a);
        for (float sx : {-1.f, 1.f}) b.box({sx * 0.05f, 0.14f, 0.12f}, {0.04f, 0.025f, 0.01f}, eye);
        if (s.zombie) b.box({0, 0.05f, 0.12f}, {0.09f, 0.03f, 0.01f}, Color::hex(0x3a0f0c));  // gaping mouth
        // One head covering at most: the helmet wins over the cap, and since it is on by default a
        // cap needs helmet = false. A zombie with neither is left bald.
        if (s.helmet) {
            b.shadedBox({0, 0.25f, 0}, {0.25f, 0.08f, 0.27f}, s.gear);
            b.shadedBox({0, 0.2f, 0}, {0.26f, 0.06f, 0.28f}, s.gear);
            b.box({0, 0.19f, 0.15f}, {0.24f, 0.025f, 0.04f}, shade(s.gear, 0.8f));
        } else if (s.cap) {
            b.shadedBox({0, 0.25f, 0}, {0.22f, 0.06f, 0.24f}, s.gear);
            b.box({0, 0.23f, 0.15f}, {0.2f, 0.02f, 0.1f}, s.gear);
        } else if (!s.zombie) {
            b.shadedBox({0, 0.25f, -0.01f}, {0.21f, 0.04f, 0.22f}, Color::hex(0x2a1e14));  // hair
        }
        attachMesh(head, b.build(), true, Look::Character);
        // The head's box hangs on a child of its own, with the offset in the transform and not in
        // the box, so HeadBox's position is the middle of the box.
        SceneObject* hb = SceneObject::create("HeadBox", head);
        hb->transform().setLocalPosition({0, 0.13f, 0});
        hitBox(hb, {0.24f, 0.28f, 0.26f}, {});
        if (!s.zombie) {
            if (s.glasses) {
                SceneObject* g = SceneObject::create("glasses", head);
                MeshBuilder gb("glasses");
                gb.box({0, 0.14f, 0.125f}, {0.18f, 0.04f, 0.015f}, Color::hex(0x101418));
                attachMesh(g, gb.build(), true, Look::Character);
                // Starts hidden, so whoever wants the glasses must find the object and activate
                // it. The scarf below works the same way.
                g->setActive(false);
            }
        }
    }
    if (!s.zombie && s.scarf) {
        SceneObject* sc = SceneObject::create("scarf", neck);
        MeshBuilder b("scarf");
        b.shadedBox({0, 0.02f, 0.01f}, {0.2f, 0.07f, 0.18f}, Color::hex(0x8a7a5a));
        attachMesh(sc, b.build(), true, Look::Character);
        sc->setActive(false);
    }
    // Arms.
    for (int side = 0; side < 2; ++side) {
        std::string p = side == 0 ? "Left" : "Right";
        float sx = side == 0 ? -1.0f : 1.0f;
        SceneObject* upper = bone(p + "UpperArm", chest, {sx * 0.25f * k, 0.26f, 0});
        // With an end length of 0, limb adds no end piece and the second colour goes unused.
        attachMesh(upper, limb(0.28f, 0.1f * k, s.armour ? vest : s.shirt, s.shirt, 0), true, Look::Character);
        hitBox(upper, {0.11f * k, 0.28f, 0.11f * k}, {0, -0.14f, 0});
        SceneObject* lower = bone(p + "LowerArm", upper, {0, -0.28f, 0});
        // Zombies have bare forearms; the others get a sleeve with the last 0.05 in skin colour as
        // the wrist.
        attachMesh(lower, limb(0.25f, 0.09f * k, s.zombie ? s.skin : s.shirt, s.skin, 0.05f), true, Look::Character);
        hitBox(lower, {0.1f * k, 0.25f, 0.1f * k}, {0, -0.125f, 0});
        SceneObject* hand = bone(p + "Hand", lower, {0, -0.25f, 0});
        MeshBuilder hb("hand");
        hb.shadedBox({0, -0.05f, 0.01f}, {0.08f, 0.1f, 0.08f}, s.zombie ? shade(s.skin, 0.85f) : s.skin);
        attachMesh(hand, hb.build(), true, Look::Character);
        WeaponKind w = side == 0 ? s.leftHand : s.rightHand;
        if (w != WeaponKind::None) {
            std::string name = w == WeaponKind::RocketLauncher ? "RPG" : w == WeaponKind::Pistol ? "Pistol" : "AK";
            // The side is added as soon as the left hand is armed: a rifle in the right hand alone
            // is "AK", and a pair is "AK_Left" and "AK_Right".
            if (s.leftHand != WeaponKind::None) name += side == 0 ? "_Left" : "_Right";
            SceneObject* weapon = buildWeapon(hand, w, name);
            // Grip in the palm, muzzle along the forearm's forward.
            weapon->transform().setLocalPosition({0, -0.07f, 0.02f});
            // The arm hangs along -y while weapons are built along +z; this turn takes +z to -y,
            // so the muzzle points away from the elbow.
            weapon->transform().setLocalRotation(Quaternion::euler(90, 0, 0));
        }
    }
    // Legs.
    for (int side = 0; side < 2; ++side) {
        std::string p = side == 0 ? "Left" : "Right";
        float sx = side == 0 ? -1.0f : 1.0f;
        SceneObject* upper = bone(p + "UpperLeg", hips, {sx * 0.1f * k, -0.06f, 0});
        attachMesh(upper, limb(0.42f, 0.14f * k, s.pants, s.pants, 0), true, Look::Character);
        hitBox(upper, {0.15f * k, 0.42f, 0.15f * k}, {0, -0.21f, 0});
        SceneObject* lower = bone(p + "LowerLeg", upper, {0, -0.42f, 0});
        attachMesh(lower, limb(0.4f, 0.12f * k, s.pants, s.boots, 0.14f), true, Look::Character);
        hitBox(lower, {0.13f * k, 0.4f, 0.13f * k}, {0, -0.2f, 0});
        SceneObject* foot = bone(p + "Foot", lower, {0, -0.4f, 0});
        MeshBuilder fb("foot");
        fb.shadedBox({0, -0.03f, 0.05f}, {0.12f * k, 0.07f, 0.24f}, s.boots);
        // Feet, like hands, get a mesh but no hit box.
        attachMesh(foot, fb.build(), true, Look::Character);
    }
    if (s.zombie) {
        // Hunched: the spine leans forward, head pushed out.
        spine->transform().setLocalRotation(Quaternion::euler(14, 0, 0));
        neck->transform().setLocalRotation(Quaternion::euler(-10, 0, 0));
    }
    return model;
}

}  // namespace content::art
