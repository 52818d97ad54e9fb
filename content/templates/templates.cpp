#include "content/templates/templates.h"

#include "content/art/humanoid.h"
#include "content/art/mesh_builder.h"
#include "content/art/props.h"
#include "content/attach.h"
#include "content/templates/resource_paths.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "kit/kit_layers.h"

namespace content {

using art::HumanoidDef;
using art::WeaponKind;
using eng::Color;
using eng::Quaternion;
using eng::SceneObject;
using eng::Vector3;

namespace {

const std::string kChest = "Model/Hips/Spine/Chest";
const std::string kHead = kChest + "/Neck/Head";
const std::string kRightHand = kChest + "/RightUpperArm/RightLowerArm/RightHand";
const std::string kLeftHand = kChest + "/LeftUpperArm/LeftLowerArm/LeftHand";

std::vector<std::string> common(std::vector<std::string> extra) {
    std::vector<std::string> v{"Model", "shadow", "rayPoint", "CanvasInfo", kChest, kHead + "/HeadBox"};
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
}

}  // namespace



const std::vector<EnemyTemplateInfo>& enemyTemplates() {
    static const std::vector<EnemyTemplateInfo> list{
        {paths::kEnemyRifle, anim::Kind::RifleSoldier, 0, 1.0f,
         common({kRightHand + "/AK/Muzzle", kHead + "/glasses", kChest + "/Neck/scarf"})},
        {paths::kEnemyRocket, anim::Kind::RocketSoldier, 1, 1.0f,
         common({kRightHand + "/RPG/Muzzle/rocketPoint", kHead + "/glasses", kChest + "/Neck/scarf"})},
        {paths::kZombieRanged, anim::Kind::RangedZombie, 2, 1.0f, common({kRightHand + "/throwPoint"})},
        {paths::kZombieMelee[0], anim::Kind::Zombie, 2, 1.0f, common({})},
        {paths::kZombieMelee[1], anim::Kind::Zombie, 2, 1.08f, common({})},
        {paths::kZombieMelee[2], anim::Kind::Zombie, 2, 0.94f, common({})},
        {paths::kZombieBoss, anim::Kind::ZombieBoss, 3, 1.5f, common({})},
        {paths::kZombieBossRanged, anim::Kind::ZombieBossRanged, 4, 1.4f, common({kRightHand + "/throwPoint"})},
        {paths::kBoss, anim::Kind::Boss, 5, 1.25f, common({kRightHand + "/AK_Right/Muzzle", kLeftHand + "/AK_Left/Muzzle"})},
    };
    return list;
}

namespace {

HumanoidDef defFor(const EnemyTemplateInfo& t, int variant) {
    HumanoidDef s;
    s.scale = t.scale;
    switch (t.kind) {
        case anim::Kind::RifleSoldier:
            s.shirt = Color::hex(0x5d6b3c);
            s.pants = Color::hex(0x4a5233);
            s.gear = Color::hex(0x3c3f2e);
            s.armour = true;
            break;
        case anim::Kind::RocketSoldier:
            s.shirt = Color::hex(0x6b5a3c);
            s.pants = Color::hex(0x4d4030);
            s.gear = Color::hex(0x2f3a2a);
            s.helmet = false;
            s.cap = true;
            s.rightHand = WeaponKind::RocketLauncher;
            break;
        case anim::Kind::Zombie:
        case anim::Kind::RangedZombie: {
            static const Color shirts[] = {Color::hex(0x6a7a8a), Color::hex(0x8a5a4a), Color::hex(0x5a6a4a),
                                           Color::hex(0x7a6a8a)};
            s.zombie = true;
            s.helmet = false;
            s.skin = variant == 1 ? Color::hex(0x8fa27a) : Color::hex(0x9aae86);
            s.shirt = shirts[variant % 4];
            s.pants = Color::hex(0x3a3a48);
            s.rightHand = WeaponKind::None;
            s.bulk = variant == 1 ? 1.15f : 1.0f;
            break;
        }
        case anim::Kind::ZombieBoss:
        case anim::Kind::ZombieBossRanged:
            s.zombie = true;
            s.helmet = false;
            s.skin = t.kind == anim::Kind::ZombieBoss ? Color::hex(0x7a8f62) : Color::hex(0x8a7f9a);
            s.shirt = Color::hex(0x4a2a2a);
            s.pants = Color::hex(0x2a2a30);
            s.bulk = 1.35f;
            s.rightHand = WeaponKind::None;
            break;
        case anim::Kind::Boss:
            s.shirt = Color::hex(0x2a2d33);
            s.pants = Color::hex(0x1f2226);
            s.gear = Color::hex(0x8a1f1f);
            s.armour = true;
            s.bulk = 1.25f;
            s.rightHand = WeaponKind::Rifle;
            s.leftHand = WeaponKind::Rifle;
            break;
    }
    return s;
}

void buildEnemy(SceneObject* root, const EnemyTemplateInfo& t, int variant) {
    root->setLayer(kit::layers::NPCs);
    root->setTag("Enemy");
    float s = t.scale;
    // The body's capsule on the NPC layer: it blocks the player and other
    // bodies and meets pickups; the hit boxes (enemy layer, below Model) take
    // the shots. It moves with the transform the navigation agent drives.
    attachCapsule(root, 0.35f * s, 1.8f * s, {0, 0.9f * s, 0});
    attachNavAgent(root, 0.4f * s, 1.8f * s, 3.5f);
    attachAudioSource(root, true);
    SceneObject* model = art::buildHumanoid(root, defFor(t, variant));
    attachAnimator(model, t.kind);
    // Kinematic limb bodies that follow the animation; physics takes over on death.
    attachRagdoll(root, 70.0f * s * s);
    SceneObject* shadow = SceneObject::create("shadow", root);
    shadow->transform().setLocalPosition({0, 0.05f, 0});
    attachBlobShadow(shadow, 0.45f * s);
    // The eyes, inside the body's capsule (a ray starting inside a shape does
    // not hit it) and never poking into a wall the enemy stands against.
    SceneObject* ray = SceneObject::create("rayPoint", root);
    ray->transform().setLocalPosition({0, 1.6f * s, 0.25f * s});
    // A small world-space canvas on top of the head for the floating damage
    // numbers (the game's DamageNumberCanvas takes the head's height from here,
    // then places and sizes the canvas for the camera).
    SceneObject* canvas = SceneObject::create("CanvasInfo", root);
    canvas->setLayer(kit::layers::UI);
    canvas->transform().setLocalPosition({0, 1.85f * s, 0});
    canvas->transform().setLocalScale({0.0025f, 0.0025f, 0.0025f});
    attachCanvas(canvas, true);
    if (t.kind == anim::Kind::RocketSoldier) {
        if (SceneObject* muzzle = model->findChild("Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/RPG/Muzzle"))
            SceneObject::create("rocketPoint", muzzle);
    }
    if (t.kind == anim::Kind::RangedZombie || t.kind == anim::Kind::ZombieBossRanged) {
        if (SceneObject* hand = model->findChild("Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand")) {
            SceneObject* tp = SceneObject::create("throwPoint", hand);
            tp->transform().setLocalPosition({0, -0.1f, 0.1f});
        }
    }
}

SceneObject* child(SceneObject* parent, const char* name, const Vector3& pos = {}) {
    SceneObject* o = SceneObject::create(name, parent);
    o->transform().setLocalPosition(pos);
    return o;
}

void buildPickup(SceneObject* root, int kind) {
    root->setLayer(kit::layers::Default);
    static const Color buffs[] = {Color::hex(0xff3b30), Color::hex(0xff9500)};
    SceneObject* mesh = child(root, "Mesh", {0, 0.1f, 0});
    switch (kind) {
        case 0: attachMesh(mesh, art::ammoBoxMesh()); break;
        case 1: attachMesh(mesh, art::gunPickupMesh()); break;
        case 2: attachMesh(mesh, art::coinMesh()); mesh->transform().setLocalPosition({0, 0.4f, 0}); break;
        case 3: attachMesh(mesh, art::medkitMesh()); break;
        default: attachMesh(mesh, art::buffOrbMesh(buffs[kind - 4]), false, Look::Glow); break;
    }
    attachSphere(root, 0.6f, {0, 0.4f, 0}, true);
    attachDynamicBody(root, 1, false);
    attachAudioSource(root, true);
}

void buildMissile(SceneObject* root, std::shared_ptr<eng::Mesh> mesh) {
    root->setLayer(kit::layers::IgnoreRaycast);
    attachMesh(child(root, "Mesh"), std::move(mesh));
    attachSphere(root, 0.25f, {}, true);
    attachKinematicBody(root);
    attachAudioSource(root, true);
}

}  // namespace

void registerTemplates() {
    using eng::Resources;
    const auto& list = enemyTemplates();
    for (size_t i = 0; i < list.size(); ++i) {
        int variant = static_cast<int>(i) - 3;  // the melee zombies get variants 0-2
        Resources::registerTemplate(list[i].path, [i, variant](SceneObject* root) {
            buildEnemy(root, enemyTemplates()[i], std::max(0, variant));
        });
    }
    Resources::registerTemplate(paths::kLoadingPoint, [](SceneObject* root) {
        // One dot of the loading bar: the bar spaces them 'interver' apart.
        root->setLayer(kit::layers::UI);
        attachImage(root, {14, 14}, "circle", Color::hex(0xffd24a));
    });
    Resources::registerTemplate(paths::kPointRed, [](SceneObject* root) {
        // An enemy on the minimap (drawn at the dots' 0.6 scale: 10 units across).
        root->setLayer(kit::layers::UI);
        attachImage(root, {16, 16}, "circle", Color::hex(0xff3b30));
    });
    Resources::registerTemplate(paths::kHPText, [](SceneObject* root) {
        // A floating damage number (the number code sets text, colour, style and
        // drift). Large type on a fine canvas (a quarter centimetre a unit up
        // close): the drift, set in canvas units, stays within about half a
        // metre of the head while the digits read well.
        root->setLayer(kit::layers::UI);
        attachText(root, {460, 170}, 115, Color{1, 0.8f, 0, 1}, "0");
    });
    Resources::registerTemplate(paths::kCan, [](SceneObject* root) {
        root->setLayer(kit::layers::Default);
        attachMesh(root, art::explosiveCanMesh());
        attachCapsule(root, 0.36f, 1.0f, {0, 0.5f, 0});
        attachAudioSource(root, true);
    });
    Resources::registerTemplate(paths::kCrate, [](SceneObject* root) {
        // Its name holds "Crate": the boss's supply skill looks for such explosives.
        root->setLayer(kit::layers::Default);
        attachMesh(root, art::supplyCrateMesh());
        attachBox(root, {1.1f, 1.0f, 1.1f}, {0, 0.5f, 0});
        attachAudioSource(root, true);
    });
    Resources::registerTemplate(paths::kCoinRot, [](SceneObject* root) {
        attachMesh(child(root, "Mesh", {0, 0.4f, 0}), art::coinMesh());
    });
    Resources::registerTemplate(paths::kMissileZombie,
                                [](SceneObject* root) { buildMissile(root, art::missileMesh(Color::hex(0x6a8a2a))); });
    Resources::registerTemplate(paths::kMissileCoco,
                                [](SceneObject* root) { buildMissile(root, art::missileMesh(Color::hex(0x6b4a2a))); });
    Resources::registerTemplate(paths::kRocket, [](SceneObject* root) { buildMissile(root, art::rocketMesh()); });
    for (size_t k = 0; k < paths::kDropItems.size(); ++k)
        Resources::registerTemplate(paths::kDropItems[k], [k](SceneObject* root) { buildPickup(root, static_cast<int>(k)); });
    Resources::registerTemplate(paths::kDropItemM, [](SceneObject* root) {
        // The drop manager's pickups (objs, by drop kind) are the kDropItems templates;
        // pickups are created under "root".
        child(root, "root");
    });
}

}  // namespace content
