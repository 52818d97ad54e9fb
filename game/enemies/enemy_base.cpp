/*
 * Drives an enemy through its states: each frame applies the won-battle override, runs the handler
 * for the current state, then lets an active skill claim the next frame. The handlers come from
 * the derived kinds, which use the shared helpers here for sight, turning, movement and loot.
 * Control passes between them through state and preState, whose difference marks the first frame
 * of a state. Code that writes state directly has to check dying() itself, as step does, or a dead
 * enemy could move on.
 */
#include "game/enemies/enemy_base.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/camera.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "game/battle/pool_behaviour.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/hp_text.h"
#include "game/enemies/player_ref.h"
#include "game/enemies/skill_base.h"

namespace game {

// Both fields are checked, so death holds from the moment state becomes DIE and also after
// DieState has recorded it in preState.
void EnemyBase::ChangeState(EnemyState toState) {
    if (dying()) return;
    state = toState;
}

void EnemyBase::LookAtPlayer() {
    TurnToPlayer(transform(), playerObj.get());
}

void EnemyBase::TurnToPlayer(eng::Transform& t, const eng::SceneObject* p) {
    if (!p) return;
    eng::Vector3 self = t.position();
    eng::Vector3 pp = p->transform().position();
    eng::Vector3 cp = pp;
    if (eng::Camera* cam = eng::Camera::main()) cp = cam->transform().position();
    pp.y = self.y;
    cp.y = self.y;
    // This mirrors the camera through the player: with the player at x = 10 and the camera at x =
    // 9, the target is x = 11. Without a main camera the target is the player. Both heights were
    // levelled first so the body does not tilt.
    eng::Vector3 target = pp * 2.0f - cp;
    // A target on the enemy's own spot gives no direction to turn to, so the facing is kept.
    if ((target - self).sqrMagnitude() < 1e-8f) return;
    t.lookAt(target);
}

// Has a side effect: the shadow is switched off, so call it only for a body that is dying.
float EnemyBase::lootHeight(eng::SceneObject* body) {
    float y = body->transform().position().y;
    if (eng::SceneObject* shadow = body->findChild("shadow")) {
        y = shadow->transform().position().y;
        shadow->setActive(false);
    } else {
        eng::log::warning(body->name(), ": no \"shadow\" child; the drop falls from the body's height");
    }
    return y;
}

void EnemyBase::setAniState(int value) {
    if (animator) animator->setInteger(aniStateLayer0, value);
}

void EnemyBase::stopAgent() {
    if (agent) agent->isStopped = true;
}

void EnemyBase::startAgent(float speed) {
    if (!agent) return;
    agent->speed = speed;
    agent->isStopped = false;
}

// False covers both a missing agent and a destination the agent refuses.
bool EnemyBase::headFor(const eng::Vector3& target) {
    return agent && agent->setDestination(target);
}

eng::Vector3 EnemyBase::playerPosition() const {
    eng::SceneObject* p = playerObj.get();
    // With no player it answers its own position, so an agent sent there has nowhere to go.
    return p ? p->transform().position() : transform().position();
}

EnemyBase::Sight EnemyBase::sightTest(float closeDistance, float behindDot, const eng::Vector3& origin,
                                      eng::Vector3& lookDir, float usedBelow) {
    if (LastDataManager::bPlayerDie) return Sight::Hidden;
    eng::SceneObject* p = playerObj.get();
    if (!p) return Sight::Hidden;
    // Once engaged, the nearness and behind tests are skipped and the ray alone decides, so a
    // player circling behind stays visible.
    if (!bAttack) {
        eng::Vector3 to = p->transform().position() - transform().position();
        float d = to.magnitude();
        // Close needs no clear line: a player just beyond a wall still counts.
        if (d < closeDistance) {
            lookDir = d > 1e-6f ? to / d : transform().forward();
            toPlayerDis = d;
            return Sight::Close;
        }
        if (d > 1e-6f && eng::Vector3::dot(transform().forward(), to / d) < behindDot) return Sight::Hidden;
    }
    eng::Vector3 to = playerBodyCentre(p) - origin;
    toPlayerDis = to.magnitude();
    lookDir = toPlayerDis > 1e-6f ? to / toPlayerDis : transform().forward();
    // Written as a negated comparison so that a distance that is not a number also ends up Hidden.
    if (!(toPlayerDis < usedBelow)) {
        eng::Physics::skipRaycast(origin, lookDir, std::max(toFindDis, 0.0f), kSightMask);
        return Sight::Hidden;
    }
    // A negative sight range is raised to 0 so the ray never gets a negative length.
    auto hit = eng::Physics::raycast(origin, lookDir, std::max(toFindDis, 0.0f), kSightMask);
    return hit && hit->sceneObject && hit->sceneObject->name() == "FPS Player" ? Sight::Seen : Sight::Hidden;
}

int EnemyBase::lootKindClimb(float draw) {
    return draw >= 0.5f ? 2 : -1;
}

// Out of 100 draws, 50 give kind 2, 30 give kind 1, 10 give kind 0 and 10 give nothing. A draw of
// 80 is already kind 0.
int EnemyBase::lootKindNormal(int draw) {
    if (draw < 50) return 2;
    if (draw < 80) return 1;
    if (draw < 90) return 0;
    return -1;
}

std::optional<EnemyBase::Drop> EnemyBase::DropItem() {
    eng::Vector3 pos = transform().position();
    // Fetched before the roll so that the shadow hides even when the roll yields nothing.
    float shadowY = lootHeight(gameObject());
    int kind = LastDataManager::gameMode == GameMode::CLIMB ? lootKindClimb(eng::Random::range(0.0f, 1.0f))
                                                            : lootKindNormal(eng::Random::range(0, 100));
    if (kind < 0) return std::nullopt;
    return Drop{kind, eng::Vector3{pos.x, shadowY + 1.5f, pos.z}};
}

void EnemyBase::showDamageNumber(float damage, bool bHeadShoot) {
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    if (!pools || !pools->hpTextPrefab) return;
    // The text is taken from the pool here, so one that lacks an HPText must be handed back below
    // or it would stay taken.
    eng::SceneObject* text = pools->AddHPText({0, 0}, nullptr);
    if (!text) return;
    if (canvasInfoObj) text->transform().setParent(&canvasInfoObj->transform(), false);
    if (HPText* h = text->getComponent<HPText>())
        h->Init(damage, bHeadShoot);
    else
        pools->RemoveHPText(text, nullptr);
}

void EnemyBase::dispatch() {
    switch (state) {
        case EnemyState::IDLE:
            IdleState();
            break;
        case EnemyState::WALK:
            WalkState();
            break;
        case EnemyState::TRACE:
            TraceState();
            break;
        case EnemyState::FIRE:
            FireState();
            break;
        case EnemyState::FIREMOVE:
            FireMoveState();
            break;
        case EnemyState::RUNAWAY:
            RunAway();
            break;
        case EnemyState::RELOAD:
            ReloadState();
            break;
        case EnemyState::SKILL:
            CastSkill();
            break;
        case EnemyState::REVIVE:
            ReviveState();
            break;
        case EnemyState::DIE:
            DieState();
            break;
        case EnemyState::NONE:
            break;
    }
}

void EnemyBase::step() {
    // Repeated every frame after the win, so a handler that picks another state is put back to
    // WALK before the next dispatch.
    if (LastDataManager::bWin) {
        toFindDis = 0;
        if (!dying()) state = EnemyState::WALK;
    }
    dispatch();
    // Runs after the dispatch, so a skill that has just begun takes over on the next frame. A
    // preState of NONE means no handler has entered yet. A preState of SKILL is left alone so that
    // a change out of SKILL survives, and DIE is never overwritten.
    for (auto& s : skills) {
        SkillBase* skill = s.get();
        if (!skill || !skill->GetIsSkilling()) continue;
        if (preState != EnemyState::NONE && preState != EnemyState::SKILL && preState != EnemyState::DIE &&
            state != EnemyState::DIE)
            state = EnemyState::SKILL;
    }
}

void EnemyBase::onStart() {
    Init();
}
void EnemyBase::onFrame() {
    step();
}

// A kind with references of its own extends this and must still call it, or the copied enemy would
// miss the remapping of these.
void EnemyBase::onCloned(const eng::CloneMap& map) {
    map.remap(animator);
    map.remap(hpTextScr);
    map.remap(enemyAudio);
    map.remap(canvasInfoObj);
    map.remap(agent);
    map.remap(skills);
}

void EnemyBase::inspect(eng::Inspector& in) {
    in.readOnly("enemyType", static_cast<int>(enemyType));
    in.readOnly("state", static_cast<int>(state));
    in.readOnly("stateName", std::string(enemyStateName(state)));
    in.readOnly("preState", static_cast<int>(preState));
    in("bAttack", bAttack);
    in("minAp", minAp);
    in("maxAp", maxAp);
    in.readOnly("toPlayerDis", toPlayerDis);
    in("toFindDis", toFindDis);
    in("toAttackDis", toAttackDis);
}

}  // namespace game
