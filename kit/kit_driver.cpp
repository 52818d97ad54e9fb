/*
 * Answers automation commands by reading and driving the live player, its weapons and the input
 * record. registerDriverCommands hooks the handlers into the engine's command table; the "player"
 * and "input" handlers apply what a request asks for and then return a fresh snapshot, so the
 * caller sees the state after the change. A request that can't be met is refused by throwing
 * eng::DriverError. The player and the input record are looked up again for each command, since a
 * scene may have neither.
 */
#include "kit/kit_driver.h"

#include <cmath>
#include <string>

#include "engine/core/driver_commands.h"
#include "engine/core/inspect.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/camera.h"
#include "kit/camera_control.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/input_control.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"
#include "kit/weapon_behavior.h"

namespace kit {

using nlohmann::json;

FPSPlayer* findPlayer() {
    if (InputControl* in = InputControl::instance.get())
        if (FPSPlayer* p = in->FPSPlayerComponent.get()) return p;
    if (eng::SceneObject* o = eng::SceneObject::findWithTag("Player")) return o->getComponent<FPSPlayer>();
    return nullptr;
}

// Keys are added only when the component they come from is present, so a reader must allow for
// missing ones. With no player the answer is just {"exists": false}.
json playerState() {
    FPSPlayer* p = findPlayer();
    if (!p) return {{"exists", false}};
    json s;
    s["exists"] = true;
    s["active"] = p->gameObject()->activeInHierarchy();
    s["hitPoints"] = p->hitPoints;
    s["maximumHitPoints"] = p->maximumHitPoints;
    s["dead"] = p->dead;
    s["position"] = p->transform().position();
    if (SmoothMouseLook* look = p->MouseLookComponent.get()) {
        s["yaw"] = eng::mathf::wrapAngle360(look->yaw());
        s["pitch"] = look->pitch();
    }
    if (FPSRigidBodyWalker* w = p->FPSWalkerComponent.get()) {
        s["grounded"] = w->grounded;
        s["crouched"] = w->crouched;
        s["sprinting"] = w->sprintActive;
        // Horizontal speed only, so falling or jumping doesn't count: a velocity of (3, -10, 4)
        // gives 5.
        s["speed"] = eng::Vector3{w->velocity.x, 0, w->velocity.z}.magnitude();
    }
    if (CameraControl* cc = p->CameraControlComponent.get())
        if (eng::Camera* c = cc->cam.get()) s["fieldOfView"] = c->fieldOfView;
    s["zoomed"] = p->zoomed;
    if (PlayerWeapons* pw = p->PlayerWeaponsComponent.get()) {
        s["currentWeapon"] = pw->currentWeapon;
        s["switching"] = pw->switching();
        s["offhandThrowActive"] = pw->offhandThrowActive;
        s["deadDropped"] = pw->deadDropped;
        if (WeaponBehavior* w = pw->behaviorAt(pw->currentWeapon)) {
            s["weaponName"] = w->gameObject()->name();
            s["weaponActive"] = w->gameObject()->activeSelf();
            s["bulletsLeft"] = w->bulletsLeft;
            s["ammo"] = w->ammo;
            s["bulletsPerClip"] = w->bulletsPerClip;
            s["maxAmmo"] = w->maxAmmo;
            s["reloading"] = w->reloading;
            s["shotsFired"] = w->shotsFired;
        }
    }
    return s;
}

namespace {

// The key must be known to exist before the call: operator[] on a const json can't add a missing
// one, and its behaviour is then undefined.
float number(const json& req, const char* key) {
    const json& v = req[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw eng::DriverError(std::string(key) + " must be a finite number");
    return v.get<float>();
}

// The actions run in a fixed order whatever the order of the keys: give_all, select, damage, heal.
// An error in a later one leaves the earlier ones applied. A request with no action is fine
// without a player and reports that none exists.
json playerCommand(const json& req) {
    FPSPlayer* p = findPlayer();
    if (!p && (req.contains("select") || req.contains("damage") || req.contains("heal") ||
               req.contains("give_all")))
        throw eng::DriverError("there is no player in this scene");
    if (req.contains("give_all") && p->PlayerWeaponsComponent)
        p->PlayerWeaponsComponent->GiveAllWeaponsAndAmmo();
    if (req.contains("select")) {
        const int slot = static_cast<int>(eng::intArg(req, "select", 0, 39));
        PlayerWeapons* pw = p->PlayerWeaponsComponent.get();
        if (!pw || !pw->behaviorAt(slot)) throw eng::DriverError("no weapon in slot " + std::to_string(slot));
        pw->selectWeapon(slot);
    }
    if (req.contains("damage")) p->ApplyDamage(number(req, "damage"), nullptr, false);
    if (req.contains("heal")) p->HealPlayer(number(req, "heal"), false, 0, 0);
    return playerState();
}

// Runs inspect once to collect the field names, then once more per name to fetch that value.
json inputState(InputControl& in) {
    // Starts as an object so that with nothing on the answer is {} and not null.
    json out = json::object();
    auto lister = eng::Inspector::lister();
    in.inspect(lister);
    for (auto& name : lister.names()) {
        auto getter = eng::Inspector::getter(name);
        in.inspect(getter);
        const json& v = getter.value();
        // Only what is on, to keep the answer short.
        if ((v.is_boolean() && v.get<bool>()) ||
            (v.is_number() && v.get<double>() != 0 && name != "deadzone") ||
            (v.is_string() && !v.get<std::string>().empty()))
            out[name] = v;
    }
    return out;
}

json inputCommand(const json& req) {
    InputControl* in = InputControl::instance.get();
    if (!in) throw eng::DriverError("there is no input record in this scene");
    // Clearing comes before "set", so a request with both drops the old values and then applies
    // the new ones.
    if (req.value("clear", false)) {
        in->endScript();
        in->clearInputs();
    }
    if (req.contains("set")) {
        const int frames = static_cast<int>(eng::intArg(req, "frames", 0, 216000, 0));
        std::string error;
        if (!in->script(req["set"], frames, &error)) throw eng::DriverError(error);
    }
    return inputState(*in);
}

}  // namespace

// A game's own "state" must be registered before this runs, or there is nothing to wrap. The flag
// keeps a second call from wrapping the wrapper.
void registerDriverCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::DriverCommands::add("player", playerCommand);
    eng::DriverCommands::add("input", inputCommand);
    // "state" carries the player too: alongside the game's state when there is one.
    if (const eng::DriverCommands::Handler* existing = eng::DriverCommands::find("state")) {
        // Copied because `existing` points at the registered handler, which the add below is about
        // to supersede; the lambda then owns what it calls.
        eng::DriverCommands::Handler game = *existing;
        eng::DriverCommands::add("state", [game](const json& req) {
            json j = game(req);
            // Only an object can take a named key, so an answer of another kind is passed on
            // unchanged.
            if (j.is_object()) j["player"] = playerState();
            return j;
        });
    } else {
        eng::DriverCommands::add("state", [](const json&) { return json{{"player", playerState()}}; });
    }
}

}  // namespace kit
