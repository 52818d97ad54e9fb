/*
 * Keeps the state an enemy's parts share and a process-wide list of the living ones. Enabling
 * resets that state and lists the AI; disabling, destroying or unregister() takes it off. The
 * targeting methods set target and huntPlayer together, targetPoint and canSeeTarget read the
 * result, and onFrame drops a target that has died or gone inactive. The player is looked up on
 * demand, as there may be none yet when the AI is enabled.
 */
#include "kit/npc_ai.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "kit/fps_player.h"
#include "kit/input_control.h"

namespace kit {

namespace {
// Holds plain pointers, so an AI must take itself off before it is destroyed; onDestroy sees to
// that.
std::vector<AI*>& registry() {
    static std::vector<AI*> r;
    return r;
}
}  // namespace

// Returns a copy, so a caller can loop over it while NPCs die and leave the registry.
std::vector<AI*> AI::living() {
    return registry();
}
int AI::livingCount() {
    return static_cast<int>(registry().size());
}

void AI::add() {
    auto& r = registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

// Does nothing when the AI isn't listed, so dying, being disabled and being destroyed may each
// call it in turn.
void AI::remove() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// Returns at once while both references hold, which keeps the call in every frame cheap. If no
// player is found, the next call tries again.
void AI::findPlayer() {
    if (FPSPlayerComponent && playerObj) return;
    FPSPlayer* p = nullptr;
    if (InputControl* in = InputControl::instance.get()) p = in->FPSPlayerComponent.get();
    if (!p)
        if (eng::SceneObject* o = eng::SceneObject::findWithTag("Player")) p = o->getComponent<FPSPlayer>();
    if (p) {
        FPSPlayerComponent = p;
        playerObj = p->gameObject();
    }
}

// Fills only what is still empty, so references set beforehand stay. Colliders on the object
// itself are left out: only those on its children count as hit boxes.
void AI::onCreate() {
    eng::SceneObject* o = gameObject();
    if (!AnimatorComponent) AnimatorComponent = o->getComponentInChildren<eng::Animator>(true);
    if (!vocalFx) vocalFx = o->getComponent<eng::AudioSource>();
    if (colliders.empty())
        for (auto* c : o->getComponentsInChildren<eng::Collider>(true))
            if (c->gameObject() != o) colliders.push_back(c);
}

// A pooled enemy comes back with the state of its last life, so that is reset before it is listed
// again.
void AI::onEnable() {
    dead = false;
    damaged = false;
    huntPlayer = false;
    target.reset();
    findPlayer();
    add();
}

void AI::onDisable() {
    remove();
}
void AI::onDestroy() {
    remove();
}

void AI::unregister() {
    dead = true;
    remove();
}

void AI::onFrame() {
    findPlayer();
    // A dead player is no target.
    if (huntPlayer && FPSPlayerComponent && FPSPlayerComponent->dead) {
        huntPlayer = false;
        if (targetsPlayer()) target.reset();
    }
    if (target && !target->activeInHierarchy()) target.reset();
}

// With the fallback height of 1.8 and the default fraction of 0.25 it aims 0.45 above the player's
// position. Without a player the current target stays.
void AI::TargetPlayer(float heightFraction) {
    findPlayer();
    if (!playerObj) return;
    float h = 1.8f;
    if (auto* body = playerObj->getComponent<eng::CharacterBody>()) h = body->height();
    target = playerObj;
    targetEyeHeight = h * heightFraction;
    huntPlayer = true;
}

void AI::TargetObject(eng::SceneObject* o, float aimHeight) {
    target = o;
    targetEyeHeight = aimHeight;
    // The test for null matters: without it, a null object would match a null playerObj and count
    // as hunting the player.
    huntPlayer = o && o == playerObj.get();
}

void AI::ClearTarget() {
    target.reset();
    huntPlayer = false;
}

bool AI::targetsPlayer() const {
    return target && playerObj && target.get() == playerObj.get();
}

// Without a target it gives a point 10 units ahead of the eye, so callers still get a usable
// direction.
eng::Vector3 AI::targetPoint() const {
    if (!target) return eyePoint() + transform().forward() * 10.0f;
    return target->transform().position() + eng::Vector3{0, targetEyeHeight, 0};
}

eng::Vector3 AI::eyePoint() const {
    return transform().position() + eng::Vector3{0, eyeHeight, 0};
}

bool AI::playerIsBehind() const {
    if (!playerObj) return false;
    eng::Vector3 to = playerObj->transform().position() - transform().position();
    to.y = 0;
    if (to.sqrMagnitude() < 1e-6f) return false;
    eng::Vector3 f = transform().forward();
    f.y = 0;
    // Negative means more than 90 degrees off its facing: facing (0, 0, 1) with the player at
    // offset (1, 0, -1) gives about -0.71, so behind. Exactly sideways gives 0 and is not behind.
    return eng::Vector3::dot(f.normalized(), to.normalized()) < 0.0f;
}

// The first hit that isn't part of this NPC decides, which relies on the hits coming nearest
// first. If nothing else is hit, the target counts as seen.
bool AI::canSeeTarget(float maxDistance) const {
    if (!target) return false;
    eng::Vector3 from = eyePoint();
    eng::Vector3 to = targetPoint() - from;
    float d = to.magnitude();
    if (d < 1e-3f) return true;
    if (d > maxDistance) return false;
    // Its own hit boxes are not in the way: the cast skips everything of this NPC.
    for (auto& hit : eng::Physics::raycastAll(from, to / d, d + 0.3f, searchMask)) {
        if (!hit.sceneObject || hit.sceneObject->transform().isChildOf(&transform())) continue;
        return hit.sceneObject == target.get() ||
               hit.sceneObject->transform().isChildOf(&target->transform());
    }
    return true;
}

void AI::onAttacked() {
    attackedTime = eng::Time::time();
}

void AI::StopVoice() {
    if (vocalFx) vocalFx->stop();
}

void AI::ignorePlayerCollisions() {
    findPlayer();
    if (!playerObj) return;
    auto* capsule = playerObj->getComponent<eng::Collider>();
    if (!capsule) return;
    for (auto& c : colliders)
        if (c) eng::Physics::ignoreCollision(*c, *capsule, true);
}

void AI::inspect(eng::Inspector& in) {
    in("factionNum", factionNum);
    in("ignoreFriendlyFire", ignoreFriendlyFire);
    in("damaged", damaged);
    in("huntPlayer", huntPlayer);
    // Read-only because it has to change together with the registry, as in unregister() and
    // onEnable().
    in.readOnly("dead", dead);
    in("eyeHeight", eyeHeight);
    in.readOnly("attackedTime", attackedTime);
    in("searchMask", searchMask);
    in.readOnly("targetsPlayer", targetsPlayer());
}

void AI::onCloned(const eng::CloneMap& map) {
    map.remap(AnimatorComponent);
    map.remap(vocalFx);
    map.remap(colliders);
    map.remap(target);
}

}  // namespace kit
