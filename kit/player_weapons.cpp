/*
 * Keeps one weapon in hand and swaps it through routines that run across frames. Buttons read in
 * onFrame, or a call to selectWeapon, lead to SelectWeapon, which lowers the old weapon, switches
 * the active object and raises the new one. selectGeneration_ ties the routines together: an
 * accepted selection, equipNow or a death drop raises it, and a waiting routine that finds its
 * number outdated stops. OffhandThrow runs SelectWeapon inside itself, throws, then sets
 * grenadeThrownState so that onFrame brings the old weapon back.
 */
#include "kit/player_weapons.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/input_control.h"
#include "kit/object_pool.h"
#include "kit/thrown_grenade.h"
#include "kit/weapon_behavior.h"
#include "kit/weapon_effects.h"

namespace kit {

eng::Ref<PlayerWeapons> PlayerWeapons::m_this;

PlayerWeapons::Hooks& PlayerWeapons::hooks() {
    static Hooks h;
    return h;
}

// Clears the slots first, so a shorter list leaves the rest empty: 3 objects fill slots 0 to 2,
// and 3 to 39 become null. Of 45, the last five are dropped.
void PlayerWeapons::setWeaponOrder(const std::vector<eng::SceneObject*>& slots) {
    weaponOrder.assign(kSlotCount, nullptr);
    if (slots.size() > static_cast<size_t>(kSlotCount))
        eng::log::warning("PlayerWeapons: ", slots.size(), " weapons given, only the first ", kSlotCount,
                          " are used");
    for (size_t i = 0; i < slots.size() && i < static_cast<size_t>(kSlotCount); ++i)
        weaponOrder[i] = slots[i];
    collectWeapons();
}

void PlayerWeapons::collectWeapons() {
    if (weaponOrder.size() < static_cast<size_t>(kSlotCount)) weaponOrder.resize(kSlotCount);
    weaponBehaviors.clear();
    for (auto& slot : weaponOrder) {
        eng::SceneObject* o = slot.get();
        if (!o) continue;
        WeaponBehavior* w = o->getComponent<WeaponBehavior>();
        if (!w) {
            eng::log::warning("PlayerWeapons: weapon slot object ", o->name(), " has no WeaponBehavior");
            continue;
        }
        w->PlayerWeaponsComponent = this;
        if (FPSPlayerComponent) w->FPSPlayerComponent = FPSPlayerComponent;
        // Empty slots add nothing, so an index into weaponBehaviors is not a slot number;
        // behaviorAt takes slot numbers.
        weaponBehaviors.push_back(w);
    }
}

WeaponBehavior* PlayerWeapons::behaviorAt(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= weaponOrder.size()) return nullptr;
    eng::SceneObject* o = weaponOrder[static_cast<size_t>(slot)].get();
    return o ? o->getComponent<WeaponBehavior>() : nullptr;
}

// A weapon counts as in hand only while its own object is active, so after dropWeaponOnDeath this
// gives null although currentWeapon still holds the slot.
WeaponBehavior* PlayerWeapons::current() const {
    WeaponBehavior* w = behaviorAt(currentWeapon);
    return w && w->gameObject()->activeSelf() ? w : nullptr;
}

InputControl* PlayerWeapons::input() const {
    if (FPSPlayer* p = FPSPlayerComponent.get())
        if (InputControl* in = p->InputComponent.get()) return in;
    return InputControl::instance.get();
}

void PlayerWeapons::onCreate() {
    m_this = this;
    if (!WeaponEffectsComponent) WeaponEffectsComponent = gameObject()->getComponent<WeaponEffects>();
    if (FPSPlayerComponent) FPSPlayerComponent->PlayerWeaponsComponent = this;
    collectWeapons();
}

void PlayerWeapons::onDestroy() {
    // A newer manager may have taken m_this in its onCreate; its pointer must survive this one's
    // end.
    if (m_this.get() == this) m_this.reset();
}

void PlayerWeapons::equipNow(int index) {
    WeaponBehavior* target = behaviorAt(index);
    if (!target) {
        eng::log::warning("PlayerWeapons: no weapon in slot ", index);
        return;
    }
    // Makes a SelectWeapon or OffhandThrow still waiting stop when it next resumes. A superseded
    // SelectWeapon leaves without clearing switching_, so that is done here.
    ++selectGeneration_;
    switching_ = false;
    for (auto& slot : weaponOrder)
        if (eng::SceneObject* o = slot.get(); o && o != target->gameObject()) o->setActive(false);
    currentWeapon = index;
    deadDropped = false;
    target->switchLower = 0;
    target->gameObject()->setActive(true);
    if (FPSPlayerComponent) FPSPlayerComponent->WeaponBehaviorComponent = target;
}

void PlayerWeapons::onStart() {
    // A weapon equipped earlier is kept. The behaviorAt test lets an empty first slot pass without
    // equipNow's warning.
    if (!current() && !deadDropped && behaviorAt(firstWeapon)) equipNow(firstWeapon);
}

void PlayerWeapons::onEnable() {
    switching_ = false;
}

void PlayerWeapons::onDisable() {
    // Routines stop with the object: nothing may stay half done.
    switching_ = false;
    // A stopped OffhandThrow cannot clear its own flags, and offhandThrowActive left true would
    // block later throws and the button selections.
    endThrowStates();
    for (auto& w : weaponBehaviors)
        if (w && w->switchLower > 0 && w->gameObject()->activeSelf()) w->switchLower = 0;
}

void PlayerWeapons::endThrowStates() {
    pullGrenadeState = false;
    grenadeThrownState = false;
    offhandThrowActive = false;
}

// Drives switchLower up to 1 on the old weapon, then from 1 to 0 on the new one. The Refs are
// tested again after each wait, because a weapon may be destroyed meanwhile.
eng::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
    (void)endOffhandThrow;
    eng::Ref<WeaponBehavior> target = behaviorAt(index);
    if (!target) {
        eng::log::warning("PlayerWeapons: no weapon in slot ", index);
        co_return;
    }
    // The offhand throw may raise a grenade not marked as carried, since canThrowGrenade can allow
    // it.
    if (!target->haveWeapon && !isOffhandThrow) {
        eng::log::warning("PlayerWeapons: the weapon in slot ", index, " (", target->gameObject()->name(),
                          ") is not carried");
        co_return;
    }
    // Raised only after the checks above, so a refused request does not disturb a switch under
    // way.
    const int gen = ++selectGeneration_;
    eng::Ref<WeaponBehavior> from = current();
    if (from == target.get() && !deadDropped && target->switchLower <= 0) {
        currentWeapon = index;
        switching_ = false;
        co_return;
    }
    switching_ = true;
    if (WeaponBehavior* f = from.get(); f && f != target.get()) {
        f->cancelReload();
        // Continues from how far the weapon is already down: at switchLower 0.5 with a lowerTime
        // of 0.2, t starts at 0.1 and 0.1 seconds remain. A lowerTime of 0 skips the loop.
        float t = eng::mathf::clamp01(f->switchLower) * lowerTime;
        while (t < lowerTime) {
            co_await eng::nextFrame();
            // Whatever raised the generation now decides switching_ and the active weapon, so
            // leave both untouched.
            if (gen != selectGeneration_) co_return;
            if (!from) break;
            t += eng::Time::deltaTime();
            from->switchLower = lowerTime > 0 ? eng::mathf::clamp01(t / lowerTime) : 1.0f;
        }
    }
    if (!target) {
        switching_ = false;
        co_return;
    }
    for (auto& slot : weaponOrder)
        if (eng::SceneObject* o = slot.get(); o && o != target->gameObject()) o->setActive(false);
    currentWeapon = index;
    deadDropped = false;
    // Set before activation, so the weapon does not first appear fully raised.
    target->switchLower = 1;
    target->gameObject()->setActive(true);
    if (FPSPlayerComponent) FPSPlayerComponent->WeaponBehaviorComponent = target.get();
    if (target->otherfx && target->drawSnd) target->otherfx->playOneShot(target->drawSnd, 0.7f);
    float t = 0;
    while (t < raiseTime) {
        co_await eng::nextFrame();
        if (gen != selectGeneration_) co_return;
        if (!target) break;
        t += eng::Time::deltaTime();
        target->switchLower = raiseTime > 0 ? 1.0f - eng::mathf::clamp01(t / raiseTime) : 0.0f;
    }
    if (target) target->switchLower = 0;
    switching_ = false;
}

void PlayerWeapons::startSelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
    if (!gameObject()->activeInHierarchy() || !enabled()) {
        // Not running: the choice takes effect at once.
        if (behaviorAt(index)) equipNow(index);
        return;
    }
    selectRoutine_ = startRoutine(SelectWeapon(index, isOffhandThrow, endOffhandThrow));
}

void PlayerWeapons::selectWeapon(int index) {
    if (hooks().onSelectWeapon) hooks().onSelectWeapon(*this, index);
    startSelectWeapon(index, false, false);
}

void PlayerWeapons::SelectWeaponPre() {
    startSelectWeapon(prevWepToGrenIndex, false, true);
}

void PlayerWeapons::GiveAllWeaponsAndAmmo() {
    for (auto& w : weaponBehaviors) {
        if (!w) continue;
        w->haveWeapon = true;
        w->ammo = w->maxAmmo;
    }
}

void PlayerWeapons::dropWeaponOnDeath() {
    // Stops a switch or throw under way, which could otherwise activate a weapon again after the
    // death.
    ++selectGeneration_;
    switching_ = false;
    endThrowStates();
    if (eng::SceneObject* o = behaviorAt(currentWeapon) ? behaviorAt(currentWeapon)->gameObject() : nullptr)
        o->setActive(false);
    deadDropped = true;
}

void PlayerWeapons::throwGrenade(WeaponBehavior& grenade) {
    eng::SceneObject* prefab = grenade.projectile.get();
    if (!prefab) {
        eng::log::warning("PlayerWeapons: the grenade ", grenade.gameObject()->name(),
                          " has nothing to throw");
        return;
    }
    eng::Transform& aim = cameraObj ? cameraObj->transform() : transform();
    eng::Vector3 fwd = aim.forward();
    eng::Vector3 start = aim.position() + fwd * 0.55f + aim.right() * 0.12f - eng::Vector3{0, 0.15f, 0};
    eng::SceneObject* g = ObjectPool::spawn(grenade.projectilePoolIndex, prefab, start, aim.rotation());
    eng::Vector3 carried;
    if (FPSPlayerComponent && FPSPlayerComponent->FPSWalkerComponent)
        carried = FPSPlayerComponent->FPSWalkerComponent->velocity;
    if (auto* rb = g->getComponent<eng::Rigidbody>()) {
        // The view direction carries throwSpeed, a fixed 2.5 upward adds the arc, and the walker's
        // velocity is added on top. Standing still and looking level, a throwSpeed of 15 gives 15
        // ahead and 2.5 up.
        rb->setVelocity(fwd * grenade.throwSpeed + eng::Vector3{0, 2.5f, 0} + carried);
        rb->setAngularVelocity(aim.right() * 8.0f);
    }
    if (auto* tg = g->getComponent<ThrownGrenade>()) {
        tg->thrower = FPSPlayerComponent.get() ? FPSPlayerComponent->gameObject() : nullptr;
        tg->WeaponEffectsComponent = WeaponEffectsComponent;
    }
}

eng::Routine PlayerWeapons::OffhandThrow() {
    offhandThrowActive = true;
    pullGrenadeState = false;
    grenadeThrownState = false;
    // Saved before SelectWeapon overwrites currentWeapon with the grenade's slot; onFrame returns
    // to it after the throw.
    prevWepToGrenIndex = currentWeapon;
    co_await SelectWeapon(grenadeWeapon, true, false);
    // Read after the nested selection, which raises the counter itself; a number taken earlier
    // would look as if another selection had taken over.
    const int gen = selectGeneration_;
    eng::Ref<WeaponBehavior> g = current();
    if (!g || currentWeapon != grenadeWeapon) {
        // Another selection took over: no throw.
        endThrowStates();
        co_return;
    }
    pullGrenadeState = true;
    if (g->otherfx && g->reloadSnd) g->otherfx->playOneShot(g->reloadSnd);
    float held = 0;
    for (;;) {
        InputControl* in = input();
        bool stillHeld = in && in->grenadeHold;
        // Time counts from when the grenade is up. With the default times, a button let go at 0.1
        // seconds still throws at about 0.35, one let go at 1 throws then, and one kept down
        // throws at about 2. Missing input counts as let go.
        if (held >= pullTime && (!stillHeld || held >= maxCookTime)) break;
        co_await eng::nextFrame();
        if (gen != selectGeneration_ || !g) {
            endThrowStates();
            co_return;
        }
        held += eng::Time::deltaTime();
    }
    if (WeaponBehavior* w = g.get()) {
        if (w->WeaponAnimatorComponent) w->setFireStart();
        if (w->aSource && w->fireSnd) w->aSource->playOneShot(w->fireSnd);
        throwGrenade(*w);
    }
    float t = 0;
    while (t < throwTime) {
        co_await eng::nextFrame();
        if (gen != selectGeneration_) {
            endThrowStates();
            co_return;
        }
        t += eng::Time::deltaTime();
    }
    // onFrame does the rest. offhandThrowActive stays set until then, so no button selection slips
    // in between.
    grenadeThrownState = true;
}

// Tries the slots in order with wrap-around: from slot 0 backwards, -1 % 40 is -1, and adding n
// gives 39. The last step reaches the current slot again. An empty list skips the loop and so the
// modulo by zero.
void PlayerWeapons::cycle(int direction) {
    const int n = static_cast<int>(weaponOrder.size());
    for (int step = 1; step <= n; ++step) {
        int slot = ((currentWeapon + direction * step) % n + n) % n;
        WeaponBehavior* w = behaviorAt(slot);
        if (w && w->haveWeapon && w->cycleSelect) {
            selectWeapon(slot);
            return;
        }
    }
}

void PlayerWeapons::selectByNumber(int n) {
    // 1..9 then 0: the carried weapons that cycle, in slot order.
    int wanted = n == 0 ? 9 : n - 1;
    int seen = 0;
    for (int slot = 0; slot < static_cast<int>(weaponOrder.size()); ++slot) {
        WeaponBehavior* w = behaviorAt(slot);
        if (!w || !w->haveWeapon || !w->cycleSelect) continue;
        // Counts matching weapons, not slots: with such weapons in slots 2, 5 and 9, key 2 makes
        // wanted 1 and selects slot 5. A number beyond the last match does nothing.
        if (seen++ == wanted) {
            selectWeapon(slot);
            return;
        }
    }
}

void PlayerWeapons::onFrame() {
    if (!FPSPlayerComponent) {
        if (InputControl* in = InputControl::instance.get()) FPSPlayerComponent = in->FPSPlayerComponent;
        if (FPSPlayerComponent) {
            FPSPlayerComponent->PlayerWeaponsComponent = this;
            // Collecting again gives the player to weapons that were linked while it was unknown.
            collectWeapons();
        }
    }
    InputControl* in = input();
    FPSPlayer* player = FPSPlayerComponent.get();
    const bool canAct = in && player && !player->dead && player->gameObject()->activeInHierarchy() &&
                        eng::Time::deltaTime() > 0;

    // A finished throw: the weapon held before comes back.
    if (grenadeThrownState) {
        // The hook runs while the throw flags are still set and before the selection of the old
        // weapon starts.
        if (hooks().onGrenadeThrown) hooks().onGrenadeThrown(*this);
        startSelectWeapon(prevWepToGrenIndex, false, true);
        endThrowStates();
    }

    bool grenade = canAct && in->grenadeHold;
    // Only a change from up to down starts a throw, so holding on after maxCookTime does not by
    // itself start a second.
    if (grenade && !prevGrenade_ && !offhandThrowActive && !deadDropped) {
        WeaponBehavior* g = behaviorAt(grenadeWeapon);
        bool allowed = hooks().canThrowGrenade ? hooks().canThrowGrenade(*this) : (g && g->haveWeapon);
        if (g && allowed) startRoutine(OffhandThrow());
    }
    prevGrenade_ = grenade;

    // Desktop selections (the touch HUD selects through selectWeapon).
    auto edge = [&](bool now, bool& prev) {
        bool e = now && !prev;
        // Updated during a throw too: a press made then is used up, and does not fire when the
        // throw ends with the button still down.
        prev = now;
        return e && !offhandThrowActive;
    };
    if (edge(canAct && in->selectNextPress, prevNext_)) cycle(1);
    if (edge(canAct && in->selectPrevPress, prevPrev_)) cycle(-1);
    if (edge(canAct && in->holsterPress, prevHolster_) && behaviorAt(unarmedWeapon))
        selectWeapon(unarmedWeapon);
    const bool numbers[10] = {in && in->selectWeap0Press, in && in->selectWeap1Press,
                              in && in->selectWeap2Press, in && in->selectWeap3Press,
                              in && in->selectWeap4Press, in && in->selectWeap5Press,
                              in && in->selectWeap6Press, in && in->selectWeap7Press,
                              in && in->selectWeap8Press, in && in->selectWeap9Press};
    for (int i = 0; i < 10; ++i)
        if (edge(canAct && numbers[i], prevNumbers_[i])) selectByNumber(i);

    if (player) player->WeaponBehaviorComponent = current();
    if (hooks().onFrame) hooks().onFrame(*this);
}

void PlayerWeapons::inspect(eng::Inspector& in) {
    in("currentWeapon", currentWeapon);
    in("prevWepToGrenIndex", prevWepToGrenIndex);
    in("grenadeWeapon", grenadeWeapon);
    in("firstWeapon", firstWeapon);
    in.readOnly("pullGrenadeState", pullGrenadeState);
    in.readOnly("grenadeThrownState", grenadeThrownState);
    in.readOnly("offhandThrowActive", offhandThrowActive);
    in("deadDropped", deadDropped);
    in.readOnly("switching", switching_);
    in("lowerTime", lowerTime);
    in("raiseTime", raiseTime);
}

// Each Ref member of the instance goes through the map; a new one that points into the rig needs
// its own line here.
void PlayerWeapons::onCloned(const eng::CloneMap& map) {
    map.remap(weaponOrder);
    map.remap(weaponBehaviors);
    map.remap(cameraObj);
    map.remap(FPSPlayerComponent);
    map.remap(WeaponEffectsComponent);
}

}  // namespace kit
