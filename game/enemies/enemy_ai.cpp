/*
 * Runs a soldier as a small state machine held in one integer and advanced once per frame. A
 * living soldier first syncs the shared player-dead flag, then refreshes sight and distance, and
 * only then runs its current state, so decisions rest on this frame's values. Movement and
 * animation go through goTo and setAnim, which do nothing when the agent or animator is missing.
 * Shots, reloads and hits arrive through public methods that leave counters and flags for the next
 * frame to read. The static list lets whichever soldier first notices the player's death send the
 * living ones back to patrol.
 */
#include "game/enemies/enemy_ai.h"

#include <algorithm>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "game/enemies/animator_ai.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/gun_base.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"
#include "kit/kit_layers.h"
#include "kit/npc_ai.h"

namespace game {

namespace {
constexpr float kEyeHeight = 1.6f;
constexpr float kSightRange = 18;
constexpr int kSightMask = eng::Physics::kDefaultRaycastLayers & ~(1 << kit::layers::Enemy);
}  // namespace

// A clip that already carries events is skipped, so running this again for the same controller
// does not add a second shootEnd that would fire twice per pass. isInit stays unset when there is
// no controller.
void enemyAI::addClipEvents(eng::Animator* a) {
    if (!a || !a->controller()) return;
    for (const auto& clip : a->controller()->clips()) {
        if (!clip || !clip->events().empty()) continue;
        const std::string& n = clip->name();
        if (n == "AimFire_AK" || n == "CronchFire_AK")
            clip->addEvent(0.5f * clip->length(), "shootEnd");
        else if (n == "WalkFire")
            clip->addEvent(clip->length(), "shootEnd");
        else if (n == "Reload_AK")
            clip->addEvent(clip->length(), "reloadEnd");
    }
    isInit = true;
}

void enemyAI::onStart() {
    if (kit::FPSPlayer* p = findPlayerComponent()) playerObj = p->gameObject();
    if (!npcAttack) npcAttack = gameObject()->getComponent<NPCAttack>();
    if (!m_ai) m_ai = gameObject()->getComponent<kit::AI>();
    if (!agent) agent = gameObject()->getComponent<eng::NavMeshAgent>();
    if (!animator) animator = gameObject()->getComponentInChildren<eng::Animator>(true);
    m_beAttack = false;
    if (!gun) {
        GunBase* g = gameObject()->addComponent<GunBase>();
        g->bulletTotal = g->bulletCurrent = 30;
        g->bulletAll = -1;
        gun = g;
    }
    addClipEvents(animator.get());
    list.emplace_back(this);
    initDis();
    if (eng::NavMeshAgent* a = agent.get()) {
        // With its own position as destination there is nothing to walk, so arrived() can hold at
        // once and patrolling begins with a wait.
        a->setDestination(transform().position());
        a->stop();
        a->speed = walkSpeed;
    }
    setAnim(1);
    state = 0;
    patrolDir = 1;
    patrolWaitCount = 0;
    patrolState = 1;
    // The index is the point it counts as standing at, not the next target. With three points, 0
    // sends it to point 1 after the first wait, while 1 sends it to point 2.
    patrolIndex = patrolHasPaxu ? 0 : 1;
}

void enemyAI::onDestroy() {
    // Empty references are swept out along with this one.
    std::erase_if(list, [this](const eng::Ref<enemyAI>& r) { return !r || r.get() == this; });
}

void enemyAI::setAnim(int value) {
    if (eng::Animator* a = animator.get()) a->setInteger("AnimState", value);
}

void enemyAI::goTo(const eng::Vector3& p, float speed) {
    if (eng::NavMeshAgent* a = agent.get()) {
        a->speed = speed;
        a->resume();
        a->setDestination(p);
    }
}

bool enemyAI::arrived() const {
    const eng::NavMeshAgent* a = agent.get();
    if (!a) return true;
    // While a path is pending the remaining distance says nothing yet. The 0.05 floor lets an
    // agent with a zero stopping distance arrive.
    return !a->pathPending() && a->remainingDistance() <= std::max(a->stoppingDistance, 0.05f);
}

void enemyAI::initDis() {
    findDis = 20;
    attackDis = 14;
    attackMoveDis = 18;
}

// Besides answering, this refreshes toPlayerDis and lookDir. With no player the distance becomes
// 1000, which fails the range tests in update1.
bool enemyAI::isSeePlayer() {
    eng::SceneObject* p = playerObj.get();
    if (!p) {
        toPlayerDis = 1000;
        return false;
    }
    eng::Vector3 eye = transform().position() + eng::Vector3{0, kEyeHeight, 0};
    eng::Vector3 to = playerBodyCentre(p) - eye;
    toPlayerDis = to.magnitude();
    if (toPlayerDis < 1e-4f) return true;
    lookDir = to / toPlayerDis;
    // The ray ends at 18, so sight stops there even when findDis is larger, as it is at 20 or
    // after a hit.
    auto hit = eng::Physics::raycast(eye, lookDir, kSightRange, kSightMask);
    return hit && hit->sceneObject && hit->sceneObject->name() == "FPS Player";
}

// The flag is shared, so the first soldier to see the change flips it and the rest find it already
// matching; the broadcast runs once per death.
void enemyAI::followPlayerLife() {
    kit::FPSPlayer* p = findPlayerComponent();
    if (!p) return;
    if (p->dead && !isPlayerDie)
        s_playerDie();
    else if (!p->dead && isPlayerDie)
        isPlayerDie = false;  // revived, or a new battle
}

void enemyAI::onFrame() {
    if (state < 0) return;
    followPlayerLife();
    update1();
}

void enemyAI::update1() {
    const float dt = eng::Time::deltaTime();
    if (isPlayerDie) {
        toPlayerDis = 1000;
        m_isSeePlayer = false;
    } else {
        m_isSeePlayer = isSeePlayer();
    }
    switch (state) {
        case 0:
            if ((m_isSeePlayer && toPlayerDis < findDis) || m_beAttack)
                EnterTracing();
            else
                patrolStep();
            break;
        case 1:
            timeCount += dt;
            totalZhuiZongTime += dt;
            // The path is renewed once per timeInterver, not every frame; EnterTracing has already
            // set the first one.
            if (timeCount > timeInterver) {
                timeCount = 0;
                lookeAtPlayer();
                if (eng::SceneObject* p = playerObj.get()) goTo(p->transform().position(), runSpeed);
            }
            // Attack starts inside 14 but is left only when sight is lost or the distance passes
            // findDis. A player stepping from 13 to 15 in plain view therefore does not make it
            // flip between chasing and shooting.
            if (toPlayerDis < attackDis && m_isSeePlayer) {
                enterAttack();
            } else if (totalZhuiZongTime > 5) {
                // Without clearing this, state 0 would start a new chase on the next frame.
                m_beAttack = false;
                enterPatrol();
            }
            break;
        case 2:
            lookeAtPlayer();
            if (gunBulletAll <= 0) {
                state = 3;
                setAnim(5);
            }
            if (!m_isSeePlayer) {
                willHit = false;
                EnterTracing();
            } else if (toPlayerDis > findDis) {
                EnterTracing();
            }
            break;
        case 3:
            lookeAtPlayer();
            break;
        default:
            break;
    }
}

// Walks the points back and forth without repeating an end: three points give 0, 1, 2, 1, 0, 1.
// The index must lie within 0 to count - 1; below two points the answer is 0 and dir is untouched.
int enemyAI::nextPatrolIndex(int index, int& dir, int count) {
    if (count < 2) return 0;
    if (dir > 0) {
        if (index + 1 < count) return index + 1;
        dir = -1;
        return index - 1;
    }
    if (index - 1 >= 0) return index - 1;
    dir = 1;
    return index + 1;
}

void enemyAI::patrolStep() {
    if (patrolPs.size() < 2) return;  // nowhere to walk: it keeps its place
    if (patrolState == 1) {
        if (arrived()) {
            patrolState = 0;
            setAnim(eng::Random::range(0, 2) == 0 ? 0 : 4);
        }
        return;
    }
    patrolWaitCount += eng::Time::deltaTime();
    if (patrolWaitCount < patrolWaitTime) return;
    patrolWaitCount = 0;
    patrolState = 1;
    setAnim(1);
    const int count = static_cast<int>(patrolPs.size());
    // patrolPs is public and may have shrunk since the index was set, so it is clamped before use.
    patrolIndex = nextPatrolIndex(std::clamp(patrolIndex, 0, count - 1), patrolDir, count);
    goTo(patrolPs[static_cast<size_t>(patrolIndex)], walkSpeed);
}

// The chase limit restarts here, so each fresh sighting that leads from patrol or attack into a
// chase gets its full 5 seconds.
void enemyAI::EnterTracing() {
    state = 1;
    timeCount = 0;
    timeInterver = 1;
    lookeAtPlayer();
    setAnim(2);
    if (eng::SceneObject* p = playerObj.get()) goTo(p->transform().position(), runSpeed);
    totalZhuiZongTime = 0;
}

void enemyAI::enterAttack() {
    state = 2;
    timeCount = timeCount1 = 0;
    timeInterver = 1;
    if (eng::NavMeshAgent* a = agent.get()) a->stop();
    AnimatorAI::AnimatorAttackRandom(animator.get());
}

// Shares state 2 with the standing attack, so update1 treats both alike; here the agent keeps
// running.
void enemyAI::EnterMoveAttack() {
    state = 2;
    if (eng::SceneObject* p = playerObj.get()) goTo(p->transform().position(), runSpeed);
    setAnim(12);
}

// Patrol resumes at point 1 whatever point it had reached before, heading up the list.
void enemyAI::enterPatrol() {
    state = 0;
    patrolState = 1;
    patrolDir = 1;
    patrolWaitCount = 0;
    if (patrolPs.size() < 2) {
        // Nowhere to walk: back to standing where it is.
        if (eng::NavMeshAgent* a = agent.get()) a->stop();
        patrolIndex = 0;
        setAnim(1);
        return;
    }
    patrolIndex = 1;
    goTo(patrolPs[1], walkSpeed);
    setAnim(1);
}

void enemyAI::ReloadOver() {
    if (GunBase* g = gun.get()) g->Reload();
    gunBulletAll = 30;
}

// update1 reads gunBulletAll, not the gun's own count. From 30, the thirtieth shot brings it to 0
// and the next attack frame switches to state 3.
void enemyAI::ShootToReduceBullet() {
    if (GunBase* g = gun.get()) g->Shoot();
    --gunBulletAll;
}

void enemyAI::beAttack() {
    m_beAttack = true;
    // Scaled from findDisOrg, so repeated hits give 150 each time instead of multiplying.
    findDis = findDisOrg * 10;
}

void enemyAI::whenDie() {
    // The guard makes a second call harmless: loot is rolled once.
    if (state < 0) return;
    state = -1;
    if (eng::NavMeshAgent* a = agent.get()) a->stop();
    dropItem();
}

void enemyAI::playerDie() {
    enterPatrol();
}

void enemyAI::s_playerDie() {
    isPlayerDie = true;
    // Looping over a copy keeps the iteration valid if the list changes meanwhile. Dead soldiers
    // are passed over, since enterPatrol would set them back to state 0.
    std::vector<eng::Ref<enemyAI>> copy = list;
    for (auto& r : copy)
        if (enemyAI* e = r.get(); e && e->state >= 0) e->enterPatrol();
}

void enemyAI::lookeAtPlayer() {
    eng::SceneObject* p = playerObj.get();
    if (!p) return;
    EnemyBase::TurnToPlayer(transform(), p);
    // Remembered so look_judge can tell how far the player has moved round since the last turn.
    look_playerPose = p->transform().position();
}

// Gives the gap between two unit directions, not an angle: 0 when aligned, about 1.41 at 90
// degrees, 2 when opposite. dir must already be normalised.
float enemyAI::getAngleDis(const eng::Vector3& p0, const eng::Vector3& dir, const eng::Vector3& p1) {
    return ((p1 - p0).normalized() - dir).magnitude();
}

float enemyAI::look_judge() const {
    eng::SceneObject* p = playerObj.get();
    if (!p) return 0;
    eng::Vector3 self = transform().position();
    return getAngleDis(self, (look_playerPose - self).normalized(), p->transform().position());
}

// Out of 100 draws, 20 give kind 2, 20 give kind 0, 50 give kind 1 and 10 give nothing; a draw of
// 40 is kind 1.
int enemyAI::lootKind(int b) {
    if (b < 20) return 2;
    if (b < 40) return 0;
    if (b < 90) return 1;
    return -1;
}

void enemyAI::dropItem() {
    // Called before the roll because it also hides the shadow, which must happen even when nothing
    // drops.
    float y = EnemyBase::lootHeight(gameObject());
    int kind = lootKind(eng::Random::range(0, 100));
    if (kind < 0) return;
    eng::Vector3 p = transform().position();
    if (dropItemM* dm = dropItemM::ensure()) dm->Generate(kind, {p.x, y + 1.5f, p.z});
}

// playerObj is not remapped; onStart looks the player up again.
void enemyAI::onCloned(const eng::CloneMap& map) {
    map.remap(npcAttack);
    map.remap(animator);
    map.remap(m_ai);
    map.remap(agent);
    map.remap(gun);
}

void enemyAI::inspect(eng::Inspector& in) {
    in.readOnly("state", state);
    in.readOnly("patrolIndex", patrolIndex);
    in.readOnly("patrolState", patrolState);
    in.readOnly("gunBulletAll", gunBulletAll);
    in.readOnly("findDis", findDis);
    in.readOnly("toPlayerDis", toPlayerDis);
    in.readOnly("m_beAttack", m_beAttack);
}

}  // namespace game
