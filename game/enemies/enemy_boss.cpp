/*
 * Gives the boss its handlers: it idles, wanders to random navigation points, fires on sight,
 * strafes, chases a lost player and retreats after heavy damage. Sight drives most changes, while
 * damageTotal, fed by each hit, triggers the retreat once it passes damageRun. The member
 * deltaTime is one stopwatch shared by the timed states, so a state has to reset it on entry. Init
 * must run first, as it sets the ranges, the retreat threshold and the skill in slot 0 that
 * casting and damage rely on.
 */
#include "game/enemies/enemy_boss.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/player_ref.h"
#include "game/enemies/skill_supply.h"
#include "kit/fps_player.h"

namespace game {

namespace {
constexpr float kTraceSeconds = 12;
constexpr float kBlockedEarly = 0.5f;  // a strafe blocked this soon gives way to standing fire
// Both factors scale runSpeed: a runSpeed of 4 would give 6 while casting and 2 while backing
// away.
constexpr float kSkillSpeedFactor = 1.5f;
constexpr float kRetreatSpeedFactor = 0.5f;
}  // namespace

void EnemyBoss::Init() {
    if (akRight) akRight->setActive(true);
    if (kit::FPSPlayer* p = findPlayerComponent()) playerObj = p->gameObject();
    eng::SceneObject* o = gameObject();
    if (!animator) animator = o->getComponentInChildren<eng::Animator>(true);
    if (!agent) agent = o->getComponent<eng::NavMeshAgent>();
    if (!canvasInfoObj) canvasInfoObj = o->findChild("CanvasInfo");
    state = EnemyState::IDLE;
    toPlayerDis = 1000;
    toFindDis = 35;
    toAttackDis = 35;
    if (agent) agent->setEnabled(true);
    if (auto* supply = o->getComponent<SkillSupply>()) {
        // The supply skill has to sit in slot 0, because CastSkill and ShowDamageText look only
        // there. An empty list gets a slot first.
        if (skills.empty()) skills.emplace_back();
        skills[0] = supply;
    } else {
        eng::log::warning(o->name(), ": the boss has no SkillSupply; it never resupplies");
    }
    characterDamage = o->getComponent<CharacterDamage>();
    // Half the hit points held at this moment become the retreat threshold: 1000 gives 500. Later
    // healing or damage does not move it.
    if (CharacterDamage* cd = characterDamage.get()) damageRun = cd->hitPoints * 0.5f;
    if (!mats.empty() && mesh)
        if (auto* r = mesh->getComponent<eng::MeshRenderer>())
            r->setSharedMaterial(mats[static_cast<size_t>(eng::Random::range(0, static_cast<int>(mats.size())))]);
    if (eng::Animator* a = animator.get(); a && a->controller()) {
        clips = a->controller()->clips();
        for (auto& clip : clips) {
            // Clips that already have events are skipped, so another Init on the same clips does
            // not double the shots.
            if (!clip || !clip->events().empty()) continue;
            if (clip->name() == "nan_Shoot") clip->addEvent(0.5f * clip->length(), "ShootEnd");
            if (clip->name() == "nan_RunLeft") clip->addEvent(0.2f * clip->length(), "ShootLeft");
            if (clip->name() == "nan_RunRight") clip->addEvent(0.2f * clip->length(), "ShootRight");
        }
    }
}

// Not a pure query: a player felt close by also switches the state to FIRE, unless the boss is
// dying. Close counts as seen for the callers.
bool EnemyBoss::CanSeePlayer() {
    eng::Vector3 origin = transform().position() + eng::Vector3{0, kEyeHeight, 0};
    Sight sight = sightTest(kCloseDistance, kBehindDot, origin, lookDir);
    if (sight == Sight::Close && !dying()) state = EnemyState::FIRE;
    return sight != Sight::Hidden;
}

// Returns nothing for a triangle outside the index list or for corners outside the vertex list, so
// callers need a fallback.
std::optional<eng::Vector3> EnemyBoss::pointOnMesh(const eng::NavMeshTriangulation& tri, int triangle, float u,
                                                   float v) {
    size_t first = static_cast<size_t>(triangle) * 3;
    if (triangle < 0 || first + 2 >= tri.indices.size()) return std::nullopt;
    const int ia = tri.indices[first], ib = tri.indices[first + 1], ic = tri.indices[first + 2];
    const int n = static_cast<int>(tri.vertices.size());
    if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) return std::nullopt;
    // A uniform point of the triangle.
    float su = std::sqrt(eng::mathf::clamp01(u));
    // The three weights sum to 1. With u = 0.25 and v = 0.5, su is 0.5 and the weights are 0.5,
    // 0.25 and 0.25. Without the square root the points would crowd towards corner a.
    float w = eng::mathf::clamp01(v);
    const eng::Vector3& a = tri.vertices[static_cast<size_t>(ia)];
    const eng::Vector3& b = tri.vertices[static_cast<size_t>(ib)];
    const eng::Vector3& c = tri.vertices[static_cast<size_t>(ic)];
    return a * (1 - su) + b * (su * (1 - w)) + c * (su * w);
}

// Falls back to the boss's own position when there is no usable mesh. Triangles are drawn by index
// with no regard to area, so finely divided ground is picked more often.
eng::Vector3 EnemyBoss::GetRandomLocation() {
    eng::Vector3 self = transform().position();
    if (!eng::NavMesh::available()) return self;
    eng::NavMeshTriangulation tri = eng::NavMesh::calculateTriangulation();
    int triangles = static_cast<int>(tri.indices.size() / 3);
    if (triangles <= 0) return self;
    int t = eng::Random::range(0, triangles);
    // Drawn in a declaration, which fixes their order; as call arguments the order would be
    // unspecified.
    float u = eng::Random::value(), v = eng::Random::value();
    std::optional<eng::Vector3> p = pointOnMesh(tri, t, u, v);
    if (!p) return self;
    p->y = self.y;
    return *p;
}

void EnemyBoss::showRifles(bool right, bool left) {
    if (akRight) akRight->setActive(right);
    if (akLeft) akLeft->setActive(left);
}

void EnemyBoss::enterCommon() {
    showRifles(true, false);
}

void EnemyBoss::haltAgent() {
    if (!agent || !agent->isOnNavMesh()) return;
    agent->isStopped = true;
    // The speed is zeroed as well, so a later state must set one again and not merely clear
    // isStopped.
    agent->speed = 0;
}

// Only plans a route and does not steer; a partial path counts as failure. A true answer also
// proves the agent exists, which is why callers use it afterwards without a check.
bool EnemyBoss::pathComplete(const eng::Vector3& to) {
    path.clear();
    return agent && agent->calculatePath(to, path) && path.status == eng::NavPathStatus::Complete;
}

void EnemyBoss::faceTowards(const eng::Vector3& point) {
    eng::Vector3 self = transform().position();
    eng::Vector3 p{point.x, self.y, point.z};
    if ((p - self).sqrMagnitude() > 1e-8f) transform().lookAt(p);
}

void EnemyBoss::IdleState() {
    if (entering()) {
        enterCommon();
        haltAgent();
        setAniState(0);
        // The whole-number draw excludes 10, so the wait is 5 to 9 seconds.
        idleTime = static_cast<float>(eng::Random::range(5, 10));
        deltaTime = 0;
        preState = state;
    }
    if (CanSeePlayer()) {
        ChangeState(EnemyState::FIRE);
        return;
    }
    deltaTime += eng::Time::deltaTime();
    if (deltaTime > idleTime) ChangeState(EnemyState::WALK);
}

void EnemyBoss::WalkState() {
    if (entering()) {
        enterCommon();
        startAgent(runSpeed);
        setAniState(1);
        toPos = GetRandomLocation();
        if (agent) {
            agent->setDestination(toPos);
            faceTowards(agent->nextPosition());
        }
        preState = state;
        // Leaving here gives the agent a frame before the arrival test below reads its path.
        return;
    }
    if (CanSeePlayer()) {
        bAttack = true;
        ChangeState(EnemyState::FIRE);
    }
    if (!agent) {
        ChangeState(EnemyState::IDLE);
        return;
    }
    agent->setDestination(toPos);
    if (!agent->pathPending() && agent->stoppingDistance > std::fabs(agent->remainingDistance()))
        ChangeState(EnemyState::IDLE);
}

void EnemyBoss::TraceState() {
    // Sight is tested before the entry actions, so preState still names the old state when the
    // player reappears at once. Coming from FIRE, the burst then continues with its timer instead
    // of starting over.
    if (CanSeePlayer()) {
        ChangeState(EnemyState::FIRE);
        return;
    }
    if (entering()) {
        enterCommon();
        deltaTime = 0;
        startAgent(runSpeed);
        setAniState(1);
        LookAtPlayer();
        preState = state;
    }
    deltaTime += eng::Time::deltaTime();
    if (deltaTime > kTraceSeconds) {
        ChangeState(EnemyState::IDLE);
        deltaTime = 0;
    }
    // The chase follows the player's real position, even though sight has been lost.
    if (agent) agent->setDestination(playerPosition());
}

void EnemyBoss::FireState() {
    if (entering()) {
        enterCommon();
        haltAgent();
        fireTime = eng::Random::range(2.0f, 4.0f);
        deltaTime = 0;
        setAniState(5);
        preState = state;
    }
    deltaTime += eng::Time::deltaTime();
    // The damage test precedes the sight test, so a badly hurt boss retreats even if the player
    // has just vanished. The comparison is strict: with a threshold of 500, exactly 500 does not
    // trigger it.
    if (damageTotal > damageRun) {
        if (!dying()) state = EnemyState::RUNAWAY;
        return;
    }
    if (CanSeePlayer()) {
        LookAtPlayer();
        if (deltaTime >= fireTime) {
            ChangeState(EnemyState::FIREMOVE);
            deltaTime = 0;
        }
    } else {
        preState = state;
        ChangeState(EnemyState::TRACE);
    }
}

// The rifle moves to the hand on the strafing side; enterCommon returns it to the right when
// another state begins.
void EnemyBoss::enterStrafeSide(bool right) {
    toRight = right;
    setAniState(right ? 4 : 3);
    showRifles(right, !right);
}

void EnemyBoss::FireMoveState() {
    if (entering()) {
        enterStrafeSide(eng::Random::value() > 0.5f);
        startAgent(runSpeed);
        path.clear();
        deltaTime = 0;
        moveTime = eng::Random::range(2.0f, 5.0f);
        preState = state;
    }
    deltaTime += eng::Time::deltaTime();
    // Turning comes first because the sideways step is taken from the new facing; repeated each
    // frame, this carries the boss around the player.
    LookAtPlayer();
    if (damageTotal > damageRun) {
        ChangeState(EnemyState::RUNAWAY);
        return;
    }
    if (deltaTime > moveTime) {
        ChangeState(EnemyState::FIRE);
        return;
    }
    if (!CanSeePlayer()) {
        ChangeState(EnemyState::TRACE);
        return;
    }
    eng::Vector3 side = transform().position() + (toRight ? transform().right() : -transform().right());
    if (pathComplete(side)) {
        agent->setDestination(side);
    } else if (deltaTime < kBlockedEarly) {
        ChangeState(EnemyState::FIRE);
    } else {
        // The stopwatch keeps running through a change of side, so the whole strafe still ends
        // after moveTime.
        enterStrafeSide(!toRight);
    }
}

bool EnemyBoss::retreatOver() {
    deltaTime += eng::Time::deltaTime();
    if (deltaTime <= runTime) return false;
    ChangeState(eng::Random::value() >= 0.5f ? EnemyState::FIRE : EnemyState::FIREMOVE);
    // Cleared at the end, so hits taken during the retreat do not count towards the next one.
    damageTotal = 0;
    return true;
}

void EnemyBoss::RunAway() {
    if (entering()) {
        enterCommon();
        // Only releases the agent at its present speed, which may be 0 after FIRE; the real speed
        // is set below once the direction is known.
        startAgent(agent ? agent->speed : runSpeed);
        setAniState(2);
        eng::Vector3 behind = transform().position() - transform().forward();
        // Decided once per retreat: with room behind, it backs off slowly while facing the player,
        // otherwise it runs to the random point at full speed.
        bRun = pathComplete(behind);
        toPos = GetRandomLocation();
        // Every retreat lasts its own 1-1.5 s, whichever way it goes.
        deltaTime = 0;
        runTime = eng::Random::range(1.0f, 1.5f);
        if (agent) agent->speed = bRun ? runSpeed * kRetreatSpeedFactor : runSpeed;
        preState = state;
    }
    if (retreatOver()) return;
    if (!bRun) {
        if (agent) agent->setDestination(toPos);
        return;
    }
    LookAtPlayer();
    eng::Vector3 behind = transform().position() - transform().forward();
    // If the way back becomes blocked, no new destination is given and the last one stands.
    if (pathComplete(behind)) agent->setDestination(behind);
}

void EnemyBoss::CastSkill() {
    if (entering()) {
        enterCommon();
        startAgent(runSpeed * kSkillSpeedFactor);
        setAniState(1);
        preState = state;
    }
    // The agent travels as a plain pointer inside std::any and may be null, so the skill must ask
    // for exactly that type.
    if (!skills.empty() && skills[0]) skills[0]->SkillCast({std::any(agent.get())});
}

void EnemyBoss::DieState() {
    // Acts only on the first frame. Recording DIE in preState below then stops the trigger from
    // being set again.
    if (!entering()) return;
    // Skills are ended here so that none goes on after the boss has died.
    for (auto& s : skills)
        if (SkillBase* skill = s.get()) skill->SkillCastOver();
    bAttack = false;
    if (animator) animator->setTrigger("Die");
    preState = state;
}

void EnemyBoss::BeAttack() {
    LastDataManager::playerAmiTarget = gameObject();
    // Being hit counts as engagement, so from now on a player behind the boss can be seen.
    bAttack = true;
}

void EnemyBoss::ShowDamageText(float damage, bool bHeadShoot) {
    showDamageNumber(damage, bHeadShoot);
    damageTotal += damage;
    if (!skills.empty() && skills[0] && characterDamage)
        skills[0]->TriggerCondition(characterDamage->hitPoints);
}

void EnemyBoss::WhenPlayerDie() {
    // Dropping the engagement brings the nearness and behind tests back, so a returning player has
    // to be noticed afresh.
    bAttack = false;
    ChangeState(EnemyState::IDLE);
}

void EnemyBoss::onCloned(const eng::CloneMap& map) {
    // The base remaps the shared references, including the skill list; only the boss's own follow.
    EnemyBase::onCloned(map);
    map.remap(akRight);
    map.remap(akLeft);
    map.remap(mesh);
    map.remap(characterDamage);
    map.remap(rayPoint);
}

void EnemyBoss::inspect(eng::Inspector& in) {
    EnemyBase::inspect(in);
    in("runSpeed", runSpeed);
    in.readOnly("damageTotal", damageTotal);
    in.readOnly("damageRun", damageRun);
    in.readOnly("toRight", toRight);
    in.readOnly("bRun", bRun);
    in.readOnly("runTime", runTime);
    in.readOnly("deltaTime", deltaTime);
}

}  // namespace game
