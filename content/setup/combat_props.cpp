/*
 * Adds the game's combat components to shared templates and fills in their numbers and sounds.
 * Each maker first looks for the component it would add and leaves the template alone if it is
 * there, which lets setupCombatProps run again after templates are rebuilt. Cans, crates and the
 * grenade share one explosive component and one way of preparing its audio source.
 */
#include "content/setup/combat_props.h"

#include <string>

#include "content/templates/resource_paths.h"
#include "content/weapons/weapon_order.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/physics/layers.h"
#include "kit/kit_layers.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/drop_item_unit.h"
#include "game/enemies/explosive_object.h"
#include "game/enemies/grenade_object.h"
#include "game/enemies/hp_text.h"
#include "kit/thrown_grenade.h"

namespace content {

using eng::SceneObject;

namespace {

// An unregistered sound gives null, so the field that receives it stays empty and load is not
// asked for an unknown path.
eng::AudioClipPtr clip(const std::string& path) {
    if (!eng::Resources::has<eng::AudioClip>(path)) return nullptr;
    return eng::Resources::load<eng::AudioClip>(path);
}

// The explosion plays on the explosive's own source (the clean-up waits for it).
eng::AudioSource* explosionSource(SceneObject* tpl) {
    auto* a = tpl->getComponent<eng::AudioSource>();
    if (!a) {
        a = tpl->addComponent<eng::AudioSource>();
        a->playOnAwake = false;
        a->spatialBlend = 1.0f;
        a->minDistance = 2.0f;
        a->maxDistance = 80.0f;
    }
    // The clip and the wider range apply to an existing source as well. A new source goes from 80
    // to 120, while one already set to 200 keeps its 200.
    a->clip = clip("Audio/Explosion");
    a->maxDistance = std::max(a->maxDistance, 120.0f);
    return a;
}

}  // namespace

void makeExplosive(SceneObject* tpl, int dropKind) {
    if (!tpl || tpl->getComponent<game::ExplosiveObject>()) return;
    auto* e = tpl->addComponent<game::ExplosiveObject>();
    // Both fields get the same value, so the prop starts at full health.
    e->hitPoints = e->initialHitPoints = 100;
    e->explosionDamage = 200;
    e->radius = 7;
    e->blastForce = 15;
    e->dropByIndex = dropKind;
    e->aSource = explosionSource(tpl);
}

void makeGameGrenade(SceneObject* tpl) {
    if (!tpl || tpl->getComponent<game::GrenadeObject>()) return;
    // Looked up before anything is added, because its tuning is carried over to the two new
    // components below.
    auto* kitGrenade = tpl->getComponent<kit::ThrownGrenade>();
    auto* e = tpl->addComponent<game::ExplosiveObject>();
    auto* g = tpl->addComponent<game::GrenadeObject>();
    e->hitPoints = e->initialHitPoints = 100;
    e->objectPoolIndex = kGrenadePoolIndex;
    // Negative means no pickup is left behind.
    e->dropByIndex = -1;
    e->aSource = explosionSource(tpl);
    // Without the kit's component, the blast and fuse values stay at the defaults of the new
    // components.
    if (kitGrenade) {
        e->explosionDamage = kitGrenade->explosionDamage;
        e->radius = kitGrenade->radius;
        e->blastForce = kitGrenade->blastForce;
        g->fuseTimeAmt = kitGrenade->fuseTime;
        g->bounceSnd = kitGrenade->bounceSnd;
        // Must follow the copies above, which read from this component. Removing it leaves the
        // fuse to GrenadeObject alone.
        eng::destroy(kitGrenade);
    }
}

void makeDropManager(SceneObject* tpl) {
    if (!tpl || tpl->getComponent<game::dropItemM>()) return;
    auto* m = tpl->addComponent<game::dropItemM>();
    m->root = tpl->findChild("root");
    // The position in kDropItems is the pickup kind: entry k becomes type k, and the GOLD index
    // alone gets the coin sound.
    for (size_t k = 0; k < paths::kDropItems.size(); ++k) {
        SceneObject* p = eng::Resources::loadTemplate(paths::kDropItems[k]);
        if (p && !p->getComponent<game::dropItemUnit>()) {
            p->setLayerRecursively(kit::layers::Pickup);
            auto* u = p->addComponent<game::dropItemUnit>();
            u->type = static_cast<int>(k);
            u->pickupSound = clip(k == game::dropItemUnit::GOLD ? "Audio/Coin" : "Audio/Pickup");
        }
        // Outside the check on purpose: a template that is missing or already equipped still takes
        // its place, so objs[k] remains kind k.
        m->objs.emplace_back(p);
    }
}

void makeDamageNumber(SceneObject* tpl) {
    if (tpl && !tpl->getComponent<game::HPText>()) tpl->addComponent<game::HPText>();
}

void setupCombatProps() {
    // Every step is idempotent: templates built again after a cache clear get their parts again.
    weapons::registerWeaponResources();
    makeExplosive(eng::Resources::loadTemplate(paths::kCan), kCanDrop);
    makeExplosive(eng::Resources::loadTemplate(paths::kCrate), kCrateDrop);
    // Comes after registerWeaponResources, as this path belongs to the weapons' resources.
    makeGameGrenade(eng::Resources::loadTemplate(weapons::kGrenadePrefab));
    makeDropManager(eng::Resources::loadTemplate(paths::kDropItemM));
    makeDamageNumber(eng::Resources::loadTemplate(paths::kHPText));
}

}  // namespace content
