/*
 * A pickup spins and ages each frame until it times out or something it accepts touches it. A
 * touch by the player goes through applyEffect(), which picks the handler for the type; a health
 * pickup can go to a SupplyReceiver instead. Each of these endings sets taken_ before destroying
 * the object, so only one of them takes place. The handlers look up the player's parts when they
 * need them and do nothing if these are absent.
 */
#include "game/enemies/drop_item_unit.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "kit/kit_layers.h"
#include "game/battle/climb_rules.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/player_ref.h"
#include "game/enemies/supply_receiver.h"
#include "game/player/weapon_wrap_control.h"
#include "kit/fps_player.h"
#include "kit/player_weapons.h"
#include "kit/weapon_behavior.h"

namespace game {

namespace {
// Searches the object itself and then its parents, since the collider may sit on a child of the
// object that holds the receiver. Returns null when the top is reached without one.
SupplyReceiver* supplyReceiverOf(eng::SceneObject* o) {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* r = dynamic_cast<SupplyReceiver*>(c.get())) return r;
    return nullptr;
}
}  // namespace

const char* dropItemUnit::typeName(int t) {
    static const char* const names[] = {"ammo", "weapon", "gold", "health", "headShot", "fury"};
    return t >= 0 && t < 6 ? names[t] : "unknown";
}

void dropItemUnit::findPlayerWeapons() {
    if (PlayerWeaponsComponent) return;
    if (kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get()) {
        PlayerWeaponsComponent = pw;
        weaponObj = pw->gameObject();
    }
}

void dropItemUnit::onStart() {
    findPlayerWeapons();
    timeCount = 0;
}

void dropItemUnit::onFrame() {
    transform().rotate({0, 60 * eng::Time::deltaTime(), 0});
    timeCount += eng::Time::deltaTime();
    // Timing out also marks the pickup as taken, so a touch that arrives before the object is gone
    // gives nothing.
    if (timeCount > destroyTime && !taken_) {
        taken_ = true;
        gameObject()->destroy();
    }
}

void dropItemUnit::onTriggerEnter(eng::Collider& other) {
    if (taken_) return;  // a second touch before the pickup is gone pays nothing
    eng::SceneObject* o = other.gameObject();
    if (!o) return;
    // The player is recognised by the name of the object that holds the collider, so renaming that
    // object stops pickups from working.
    if (o->name() == "FPS Player") {
        taken_ = true;
        if (pickupSound) eng::AudioSource::playClipAtPoint(pickupSound, transform().position(), 0.75f);
        applyEffect();
        gameObject()->destroy();
        return;
    }
    // The pickup is marked as taken only once a receiver is found; other NPCs walk over it and
    // leave it for the player.
    if (o->layer() == kit::layers::NPCs && type == HEALTH)
        if (SupplyReceiver* r = supplyReceiverOf(o)) {
            taken_ = true;
            r->GetSupple();
            gameObject()->destroy();
        }
}

// The caller destroys the pickup whatever happens here, so an effect that finds nothing to act on
// is still used up.
void dropItemUnit::applyEffect() {
    switch (type) {
        case AMMO: addbullete(); break;
        case WEAPON: addWeapon(); break;
        case GOLD: addGold(); break;
        case HEALTH: AddHP(); break;
        case HEADSHOT: BuffHeadShoot(); break;
        case FURY: BuffViolent(); break;
        default: eng::log::warning("dropItemUnit: unknown pickup type ", type); break;
    }
}

void dropItemUnit::addbullete() {
    findPlayerWeapons();
    kit::PlayerWeapons* pw = PlayerWeaponsComponent.get();
    if (!pw) return;
    // Only the weapon in hand is refilled, and to its maximum whatever was left in it.
    if (kit::WeaponBehavior* w = pw->behaviorAt(pw->currentWeapon)) w->ammo = w->maxAmmo;
}

void dropItemUnit::addWeapon() {
    findPlayerWeapons();
    // The slot is marked and the buttons refreshed only on the first pickup; a later one just
    // switches to the weapon if another is in hand.
    if (dataBase* db = dataBase::m_this.get(); db && db->tempWeapons[kLentWeaponSlot] == 0) {
        db->tempWeapons[kLentWeaponSlot] = 1;
        if (WeaponWrapControl* w = WeaponWrapControl::instance.get()) w->RefreshButton();
    }
    kit::PlayerWeapons* pw = PlayerWeaponsComponent.get();
    if (pw && pw->currentWeapon != kLentWeaponSlot) pw->selectWeapon(kLentWeaponSlot);
}

void dropItemUnit::addGold() {
    dataBase* db = dataBase::m_this.get();
    if (!db) return;
    // Gold is paid in these two modes only, 100 or 10; in another mode the pickup gives none.
    if (LastDataManager::gameMode == GameMode::NORMAL)
        db->gainGold(100);
    else if (LastDataManager::gameMode == GameMode::CLIMB)
        db->gainGold(10);
}

void dropItemUnit::AddHP() {
    if (kit::FPSPlayer* p = findPlayerComponent())
        p->HealPlayer(static_cast<float>(eng::Random::range(30, 50)), false, 0, 0);
}

void dropItemUnit::BuffHeadShoot() {
    if (ClimbRules* r = climbRules()) r->openHeadShotBuff();
}

void dropItemUnit::BuffViolent() {
    if (ClimbRules* r = climbRules()) r->openFuryBuff();
}

void dropItemUnit::inspect(eng::Inspector& in) {
    in("type", type);
    in("destroyTime", destroyTime);
    in.readOnly("timeCount", timeCount);
}

}  // namespace game
