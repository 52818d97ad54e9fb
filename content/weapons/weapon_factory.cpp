// Turns the weapon order into the player's weapon objects and registers what
// they load (sounds, the thrown grenade's template).
#include <algorithm>

#include "content/weapons/weapon_models.h"
#include "content/weapons/weapon_order.h"
#include "content/weapons/weapon_sounds.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_filter.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "kit/kit_layers.h"
#include "kit/thrown_grenade.h"
#include "kit/weapon_animation.h"
#include "kit/weapon_behavior.h"

namespace content::weapons {

namespace {

// Created and added to Resources on the first call only; later calls return the same material, so
// all weapons and the grenade share it and a change to it shows on each of them.
eng::MaterialPtr weaponMaterial() {
    static const eng::MaterialPtr m = [] {
        auto mat = eng::Material::create("Standard", eng::Color::white(), "Materials/Weapons");
        eng::Resources::add<eng::Material>("Materials/Weapons", mat);
        return mat;
    }();
    return m;
}

// Same once-only scheme as weaponMaterial. The shader is additive, so the flash brightens what
// lies behind it.
eng::MaterialPtr flashMaterial() {
    static const eng::MaterialPtr m = [] {
        auto mat = eng::Material::create("Unlit/Additive", eng::Color::white(), "Materials/MuzzleFlash");
        eng::Resources::add<eng::Material>("Materials/MuzzleFlash", mat);
        return mat;
    }();
    return m;
}

// No weapon mesh receives shadows; the flag only decides about casting. The grenade template
// passes true, while the held models and flashes pass false.
void addMesh(eng::SceneObject* o, std::shared_ptr<eng::Mesh> mesh, eng::MaterialPtr material, bool shadows) {
    o->addComponent<eng::MeshFilter>(std::move(mesh));
    auto* r = o->addComponent<eng::MeshRenderer>(std::move(material));
    r->castShadows = shadows;
    r->receiveShadows = false;
}

// Looks before loading and returns null for an unknown path, so a weapon may lack a sound, such as
// a second reload, without a failed load.
eng::AudioClipPtr clip(const std::string& path) {
    if (!eng::Resources::has<eng::AudioClip>(path)) return nullptr;
    return eng::Resources::load<eng::AudioClip>(path);
}

// The swing delay decides, not the model: a blade with a delay of 0 would be built like a gun,
// with flash and reload.
bool isMelee(const WeaponDef& w) {
    return w.meleeDelay > 0;
}
bool isGrenade(const WeaponDef& w) {
    return w.model == Model::Grenade;
}
bool isHandgun(Model m) {
    return m == Model::Pistol || m == Model::HeavyPistol || m == Model::Revolver || m == Model::MachinePistol;
}

// Where the weapon sits in view: from the hip, and aimed down its sight.
void placeInView(const WeaponDef& w, kit::WeaponBehavior& wb, float& scale) {
    // From the hip each weapon sits low on the right, turned a little inward
    // so its left side, the hands and the forearms show; aimed, it comes to
    // the centre with its sight on the eye line.
    scale = 0.75f;
    // Each branch sets only what differs. Hands and grenade leave hipEuler at the behavior's
    // default, and the models without sights reuse the hip position as the aim position, so aiming
    // does not move them.
    if (isHandgun(w.model)) {
        scale = 0.7f;
        wb.hipPosition = {0.12f, -0.105f, 0.4f};
        wb.hipEuler = {-4, -10, 0};
        wb.aimPosition = {0.0f, -0.052f, 0.26f};
    } else if (w.model == Model::Hands) {
        scale = 1.0f;
        wb.hipPosition = {0.0f, -0.2f, 0.3f};
        wb.aimPosition = wb.hipPosition;
    } else if (w.model == Model::Knife || w.model == Model::Machete) {
        scale = 0.9f;
        wb.hipPosition = {0.16f, -0.15f, 0.3f};
        wb.hipEuler = {-20, -14, 25};
        wb.aimPosition = wb.hipPosition;
    } else if (w.model == Model::Grenade) {
        scale = 1.0f;
        wb.hipPosition = {0.14f, -0.13f, 0.3f};
        wb.aimPosition = wb.hipPosition;
    } else {
        wb.hipPosition = {0.13f, -0.115f, 0.4f};
        wb.hipEuler = {-4, -7, -3};
        // The sight height is multiplied by the model scale because the model itself is scaled. At
        // 0.75 a scoped weapon is lowered by 0.075 * 0.75 + 0.005 = 0.06125, an unscoped one by
        // 0.04625.
        float sight = w.scoped ? 0.075f : 0.055f;
        wb.aimPosition = {0.0f, -sight * scale - 0.005f, 0.22f};
    }
}

}  // namespace

// Runs once; buildWeapons calls it each time and later calls return at the flag.
void registerWeaponResources() {
    static bool done = false;
    if (done) return;
    done = true;
    registerWeaponSounds();
    // The sounds are registered before this builder, because clip gives null for a path that is
    // not there when the builder runs.
    eng::Resources::registerTemplate(kGrenadePrefab, [](eng::SceneObject* root) {
        root->setLayer(kit::layers::Grenade);
        eng::SceneObject* model = eng::SceneObject::create("Model", root);
        addMesh(model, grenadeMesh(), weaponMaterial(), true);
        auto* col = root->addComponent<eng::SphereCollider>(0.045f);
        col->setBounciness(0.3f);
        col->setFriction(0.8f);
        auto* rb = root->addComponent<eng::Rigidbody>();
        rb->setMass(0.4f);
        rb->setDrag(0.05f);
        rb->setAngularDrag(0.6f);
        auto* g = root->addComponent<kit::ThrownGrenade>();
        g->fuseTime = 3.0f;
        g->explosionDamage = 200;
        g->radius = 7;
        g->blastForce = 15;
        g->bounceSnd = clip("Audio/Weapons/GrenadeBounce");
        g->explosionSnd = clip("Audio/Explosion");
        // The first setLayer touched the root before "Model" existed; this pass brings the child
        // onto the same layer.
        root->setLayerRecursively(kit::layers::Grenade);
    });
}

std::vector<eng::SceneObject*> buildWeapons(eng::SceneObject* weaponsRoot) {
    std::vector<eng::SceneObject*> slots(kSlots, nullptr);
    if (!weaponsRoot) {
        eng::log::error("weapons: no root to build the weapon order under");
        return slots;
    }
    registerWeaponResources();
    for (const WeaponDef& w : weaponOrder()) {
        eng::SceneObject* o = eng::SceneObject::create(w.name, weaponsRoot);
        auto* wb = o->addComponent<kit::WeaponBehavior>();
        float scale = 1;
        placeInView(w, *wb, scale);
        o->transform().setLocalPosition(wb->hipPosition);

        eng::SceneObject* model = eng::SceneObject::create("Model", o);
        model->transform().setLocalScale({scale, scale, scale});
        addMesh(model, weaponMesh(w), weaponMaterial(), false);
        // The muzzle hangs under the scaled model, so muzzlePoint is given in unscaled model space
        // and follows the scale.
        eng::SceneObject* muzzle = eng::SceneObject::create("Muzzle", model);
        muzzle->transform().setLocalPosition(muzzlePoint(w));
        if (!isMelee(w) && !isGrenade(w)) {
            eng::SceneObject* flash = eng::SceneObject::create("Flash", muzzle);
            // Pellets are tested first, so a weapon firing several gets 1.5 whatever its model.
            float size = w.pellets > 1                                               ? 1.5f
                         : w.model == Model::Sniper || w.model == Model::HeavySniper ? 1.3f
                                                                                     : 1.0f;
            flash->transform().setLocalScale({size, size, size});
            addMesh(flash, muzzleFlashMesh(), flashMaterial(), false);
            // Starts hidden; the behavior receives the pointer below and can show it when needed.
            flash->setActive(false);
            wb->muzzleFlash = flash;
        }
        wb->model = model;

        const bool melee = isMelee(w), grenade = isGrenade(w);
        // Only these four slots start out as owned; the other weapons are built as well, but with
        // the flag false.
        wb->haveWeapon =
            w.slot == kUnarmedSlot || w.slot == kGrenadeSlot || w.slot == 20 || w.slot == kStartingSlot;
        wb->cycleSelect = !grenade && w.model != Model::Hands;
        wb->unarmed = w.model == Model::Hands;
        wb->bulletsPerClip = w.clip;
        wb->bulletsLeft = w.clip;
        // A toReload of 0 means a whole clip: clip 30 gives 30, while toReload 1 gives 1. Weapons
        // without a clip get 1, so the value is never zero.
        wb->bulletsToReload = w.toReload > 0 ? w.toReload : std::max(w.clip, 1);
        wb->maxAmmo = w.maxAmmo;
        wb->ammo = w.maxAmmo;
        wb->doReload = !melee && !grenade;
        wb->reloadTime = w.reloadTime;
        wb->fireRate = w.fireRate;
        wb->semiAuto = w.semiAuto;
        wb->projectileCount = std::max(w.pellets, 1);
        wb->damage = w.damage;
        wb->offhandMeleeDamage = 35;
        wb->force = w.force;
        wb->range = w.range;
        wb->shotSpread = w.spread;
        wb->zoomSpreadFactor = w.scoped ? 0.02f : 0.3f;
        // Weapons with several pellets get no bloom. For the others, recoil 1 gives 0.2, recoil
        // 0.1 is raised to 0.05 and recoil 5 is cut to 0.6.
        wb->spreadBloom = w.pellets > 1 ? 0 : std::clamp(w.recoil * 0.2f, 0.05f, 0.6f);
        wb->recoilAmount = w.recoil;
        wb->recoilSide = w.recoil * 0.3f;
        wb->kickBack = 0.015f + w.recoil * 0.008f;
        wb->meleeSwingDelay = w.meleeDelay;
        wb->meleeRange = w.meleeRange > 0 ? w.meleeRange : 2.0f;
        wb->zoomFOV = w.zoomFOV;
        wb->hideWhileZoomed = w.scoped;
        // The template can be loaded here because registerWeaponResources ran at the top of this
        // function.
        if (grenade) {
            wb->projectile = eng::Resources::loadTemplate(kGrenadePrefab);
            wb->throwSpeed = 17;
        }

        // Shots and handling sounds get separate sources, so each keeps its own volume and a
        // reload does not have to share a source with the shot.
        auto* shots = o->addComponent<eng::AudioSource>();
        shots->playOnAwake = false;
        shots->volume = 0.9f;
        auto* handling = o->addComponent<eng::AudioSource>();
        handling->playOnAwake = false;
        handling->volume = 0.7f;
        wb->aSource = shots;
        wb->otherfx = handling;
        wb->fireSnd = clip(soundPath(w, "Fire"));
        wb->reloadSnd = clip(soundPath(w, "Reload"));
        wb->reloadSecondSnd = clip(soundPath(w, "Reload2"));
        wb->emptySnd = clip(soundPath(w, "Empty"));
        wb->drawSnd = clip(soundPath(w, "Draw"));

        // Recoil 2 gives 2 + 3 = 5, and recoil 6 would give 11 but is cut to 10. Melee weapons get
        // no kick. The 0.5 minimum below applies to the animation only; wb->reloadTime keeps the
        // table's value.
        float kick = melee ? 0.0f : std::clamp(2.0f + w.recoil * 1.5f, 2.0f, 10.0f);
        wb->WeaponAnimatorComponent =
            o->addComponent<eng::Animator>(kit::weaponAnimatorController(kick, std::max(w.reloadTime, 0.5f)));

        // Has to follow the creation of model, muzzle and flash, or those children would stay off
        // the Gun layer.
        o->setLayerRecursively(kit::layers::Gun);
        // All weapons are left inactive; selecting one from the returned slots is up to other
        // code.
        o->setActive(false);
        slots[static_cast<size_t>(w.slot)] = o;
    }
    return slots;
}

}  // namespace content::weapons
