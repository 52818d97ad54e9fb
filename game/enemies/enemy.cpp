/*
 * The state handlers choose the next state from sight and distance through ChangeState(), and do
 * their entry work while entering() holds, closing it by setting preState to state. CanSeePlayer()
 * refreshes toPlayerDis, so distances are read after it. bAttack is the shared alert flag:
 * sightings, hits and alarmed comrades raise it, while starting a walk, dying or the player's
 * death lowers it, and onFrame() passes it on to the kit AI as a target. An empty magazine leads
 * to RELOAD, which has no exit of its own and waits for ReloadOver() or an outside event such as a
 * hit.
 */
#include "game/enemies/enemy.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/battle/battle_m.h"
#include "game/battle/climb_rules.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/animator_ai.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/gun_base.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"
#include "kit/npc_ai.h"

namespace game {

VS_METHOD(Enemy, ReloadOver);

namespace {
constexpr float kNoticeBehindDistance = 3.0f;  // an unalerted soldier feels a player this close
constexpr float kBehindDot = -0.9f;
constexpr float kWakeRadius = 10.0f;
constexpr float kChaseSeconds = 8.0f;
// This is more than two hours, so in practice such a chase does not time out.
constexpr float kBornAttackChaseSeconds = 8000.0f;
}  // namespace

// Fills only the references that are still empty, so parts assigned beforehand are kept and
// repeated calls change nothing already found.
void Enemy::findParts() {
    eng::SceneObject* o = gameObject();
    if (!animator) animator = o->getComponentInChildren<eng::Animator>(true);
    if (!agent) agent = o->getComponent<eng::NavMeshAgent>();
    if (!gun) gun = o->getComponent<GunBase>();
    if (!rayPoint) rayPoint = o->findChild("rayPoint");
    if (!canvasInfoObj) canvasInfoObj = o->findChild("CanvasInfo");
}

void Enemy::onCreate() {
    findParts();
}

void Enemy::Init() {
    EnemyBase::Init();
    findParts();
    state = climbBornAttack() ? EnemyState::TRACE : EnemyState::IDLE;
    if (kit::FPSPlayer* p = findPlayerComponent()) playerObj = p->gameObject();
    // Starts far beyond the limits below, so the player counts as out of reach until the first
    // sight test measures the real distance.
    toPlayerDis = 1000;
    toFindDis = 60;
    toAttackDis = 5;
    toAttackRangedDis = 27;
    InitAniEvent();
    InitDress();
}

void Enemy::InitDress() {
    // The three draws are made before the parts are checked, so a soldier without glasses or a
    // scarf uses up as many random numbers as a full one.
    bool g = eng::Random::range(0, 2) == 1;
    bool s = eng::Random::range(0, 2) == 1;
    int m = eng::Random::range(0, 2);
    if (glasses) glasses->setActive(g);
    if (scarf) scarf->setActive(s);
    if (body && static_cast<size_t>(m) < mat.size() && mat[static_cast<size_t>(m)])
        if (auto* r = body->getComponent<eng::MeshRenderer>())
            r->setSharedMaterial(mat[static_cast<size_t>(m)]);
}

void Enemy::InitAniEvent() {
    eng::Animator* a = animator.get();
    if (!a || !a->controller()) return;
    clips = a->controller()->clips();
    struct Entry {
        const char* clip;
        const char* function;
        // A fraction of the clip's length: 0.9 on a clip of 2 seconds puts the event at 1.8
        // seconds.
        float at;
    };
    static const Entry table[] = {{"AimFire_AK", "ShootEnd", 0.9f}, {"CronchFire_AK", "ShootEnd", 0.2f},
                                  {"Shot_down", "ShootEnd", 0.5f},  {"Shot_up", "ShootEnd", 0.5f},
                                  {"WalkFire", "ShootEnd", 0.5f},   {"Reload_AK", "ReloadEnd", 1.0f}};
    for (auto& clip : clips) {
        if (!clip || !clip->events().empty()) continue;  // shared clips get their event once
        for (const Entry& e : table)
            if (clip->name() == e.clip) clip->addEvent(e.at * clip->length(), e.function);
    }
}

// This is more than a query: a Close result raises the alert and asks for FIRE before returning,
// so a caller can find the state already changed.
bool Enemy::CanSeePlayer(float usedBelow) {
    ray.origin =
        rayPoint ? rayPoint->transform().position() : transform().position() + eng::Vector3{0, 1.6f, 0};
    Sight sight = sightTest(kNoticeBehindDistance, kBehindDot, ray.origin, lookDir, usedBelow);
    // Copied after the test, because sightTest() is what updates lookDir.
    ray.direction = lookDir;
    if (sight == Sight::Close) {
        bAttack = true;
        ChangeState(EnemyState::FIRE);
    }
    return sight != Sight::Hidden;
}

// A positive disY means the soldier stands higher. For example, disY 2 with 10 degrees gives 30 /
// 60 = 0.5, disY -2 with 30 degrees gives -0.5, and disY 1 gives 0 at any angle. The result is not
// clamped: 70 degrees from above gives 1.5.
float Enemy::shootDirFor(float disY, float angleDeg) {
    if (std::abs(disY) < 1.5f) return 0;
    if (disY >= 0) return (angleDeg + 20.0f) / 60.0f;
    return -angleDeg / 60.0f;
}

void Enemy::ShootPosture(float disY) {
    // The limit matches the one in shootDirFor(), so a random pose is picked only when the height
    // difference calls for a ShootDir of 0.
    if (std::abs(disY) < 1.5f)
        AnimatorAI::AnimatorAttackRandom(animator.get());
    else
        setAniState(AnimatorAI::standShoot);
}

void Enemy::SetShootDir(float disY) {
    eng::Vector3 to = playerPosition() - transform().position();
    // A vector of almost no length has no direction to measure, so the angle is then taken as 0.
    float angle = to.sqrMagnitude() > 1e-12f ? eng::Vector3::angle(transform().forward(), to) : 0.0f;
    if (animator) animator->setFloat("ShootDir", shootDirFor(disY, angle));
}

bool Enemy::magazineEmpty() const {
    // A soldier without a gun does not count as empty, so it is not sent to reload.
    return gun && gun->GetBulletCurrent() <= 0;
}

float Enemy::chaseLimit() const {
    return climbBornAttack() ? kBornAttackChaseSeconds : kChaseSeconds;
}

bool Enemy::idleSighting() {
    // The sight call has to come first, because it refreshes the distance compared next to it.
    if (!CanSeePlayer(toFindDis) || toPlayerDis >= toFindDis) return false;
    // The alert is raised even when the soldier then stays idle. With the defaults, a player seen
    // at 30 is chased and one at 4 is shot at, while one at 10 only raises the flag until
    // WalkState() takes over and turns to walk-firing.
    bAttack = true;
    if (toPlayerDis > toAttackRangedDis) {
        ChangeState(EnemyState::TRACE);
        return true;
    }
    if (toPlayerDis < toAttackDis) {
        ChangeState(EnemyState::FIRE);
        return true;
    }
    return false;  // between the two distances the soldier stays idle
}

void Enemy::beginIdle() {
    AnimatorAI::AnimatorRandom(animator.get(), aniStateLayer0, {0, 4}, {50, 50});
}

void Enemy::IdleState() {
    // Checked before the entry work, so when a sighting changes the state on the first frame the
    // pause is never set up.
    if (idleSighting()) return;
    if (entering()) {
        beginIdle();
        deltaTime = 0;
        stopAgent();
        idleTime = static_cast<float>(eng::Random::range(3, 7));
        preState = state;
    }
    deltaTime += eng::Time::deltaTime();
    if (deltaTime > idleTime) ChangeState(EnemyState::WALK);
}

bool Enemy::walkSighting() {
    if (!CanSeePlayer(toFindDis) || toPlayerDis >= toFindDis) return false;
    bAttack = true;
    // With the defaults, 30 leads to a chase, 12 to walk-firing and 4 to standing fire. A distance
    // exactly on a limit matches no branch, and the walk goes on for this frame.
    if (toPlayerDis > toAttackRangedDis) {
        ChangeState(EnemyState::TRACE);
        return true;
    }
    if (toPlayerDis > toAttackDis && toPlayerDis < toAttackRangedDis) {
        ChangeState(EnemyState::FIREMOVE);
        return true;
    }
    if (toPlayerDis < toAttackDis) {
        ChangeState(EnemyState::FIRE);
        return true;
    }
    return false;
}

void Enemy::beginWalk() {
    setAniState(1);
    startAgent(walkSpeed);
}

void Enemy::WalkState() {
    if (walkSighting()) return;
    if (entering()) {
        // With no waypoint left there is nowhere to walk, so the soldier goes back to its pause.
        if (!prunePatrols()) {
            ChangeState(EnemyState::IDLE);
            return;
        }
        beginWalk();
        // Starting a leg calms the soldier. The sighting test has already run by now, so a player
        // who has just changed its state is not forgotten here.
        bAttack = false;
        preState = state;
        if (!headForNextPatrol()) return;  // a single waypoint: no arrival check on this frame
    }
    endWalkOnArrival();
}

bool Enemy::prunePatrols() {
    patrols.erase(std::remove_if(patrols.begin(), patrols.end(), [](const auto& r) { return !r; }),
                  patrols.end());
    return !patrols.empty();
}

bool Enemy::headForNextPatrol() {
    if (patrols.size() == 1) {
        headFor(patrols[0]->transform().position());
        prePatrolsIndex = 0;
        return false;
    }
    int n = static_cast<int>(patrols.size());
    // Redraws until the index differs from the last one, which needs two or more waypoints; the
    // single one is handled above and WalkState() prunes an empty list first. If pruning left the
    // old index past the end, the first draw is accepted.
    int i = prePatrolsIndex;
    while (i == prePatrolsIndex) i = eng::Random::range(0, n);
    headFor(patrols[static_cast<size_t>(i)]->transform().position());
    prePatrolsIndex = i;
    return true;
}

void Enemy::endWalkOnArrival() {
    if (!agent) {
        ChangeState(EnemyState::IDLE);
        return;
    }
    // While a path is still being computed, the remaining distance says nothing about arrival, so
    // the pending check comes first.
    if (!agent->pathPending() && agent->remainingDistance() < agent->stoppingDistance)
        ChangeState(EnemyState::IDLE);
}

void Enemy::TraceState() {
    if (magazineEmpty()) {
        preState = state;
        ChangeState(EnemyState::RELOAD);
        return;
    }
    // The answer matters only within the larger limit, 27 with the defaults, so there is no need
    // to walk the ray for a more distant player.
    if (CanSeePlayer(std::max(toAttackDis, toAttackRangedDis))) {
        if (toPlayerDis > toAttackDis && toPlayerDis < toAttackRangedDis) {
            ChangeState(EnemyState::FIREMOVE);
            return;
        }
        if (toPlayerDis < toAttackDis) {
            ChangeState(EnemyState::FIRE);
            return;
        }
    }
    if (entering()) {
        deltaTime = 0;
        startAgent(runSpeed);
        setAniState(2);
        LookAtPlayer();
        preState = state;
    }
    deltaTime += eng::Time::deltaTime();
    // Giving up leads to WALK, whose entry clears the alert unless the player is sighted again
    // first.
    if (deltaTime >= chaseLimit()) {
        ChangeState(EnemyState::WALK);
        deltaTime = 0;
    }
    // The target is renewed on each frame that gets this far, so the chase follows a moving player
    // even without seeing them.
    headFor(playerPosition());
}

void Enemy::FireState() {
    // DieState() leaves preState at DIE, so this keeps a dead soldier from being moved on to
    // another state.
    if (preState == EnemyState::DIE) return;
    if (magazineEmpty()) {
        preState = state;
        ChangeState(EnemyState::RELOAD);
        return;
    }
    float disY = transform().position().y - playerPosition().y;
    // The pose is chosen once on entry, while ShootDir below keeps following the player; a later
    // change in height alters the aim but not the pose.
    if (entering()) {
        stopAgent();
        ShootPosture(disY);
        deltaTime = 0;
        preState = state;
    }
    SetShootDir(disY);
    // Beyond the ranged distance it goes after the player, seen or not.
    if (CanSeePlayer(upTo(toAttackRangedDis))) {
        if (toPlayerDis > toAttackRangedDis) {
            preState = state;
            ChangeState(EnemyState::TRACE);
        } else if (toPlayerDis > toAttackDis) {
            preState = state;
            ChangeState(EnemyState::FIREMOVE);
        } else {
            LookAtPlayer();
        }
    } else {
        preState = state;
        ChangeState(EnemyState::TRACE);
    }
}

void Enemy::FireMoveState() {
    if (preState == EnemyState::DIE) return;
    if (magazineEmpty()) {
        preState = state;
        ChangeState(EnemyState::RELOAD);
        return;
    }
    eng::Vector3 p = playerPosition();
    if (entering()) {
        startAgent(walkSpeed);
        headFor(p);
        setAniState(12);
        preState = state;
    }
    LookAtPlayer();
    // Off the mesh (the player in the air): aim the path at the ground below.
    if (!headFor(p)) headFor({p.x, -0.5f, p.z});
    if (!CanSeePlayer(upTo(toAttackRangedDis)) || toPlayerDis > toAttackRangedDis)
        ChangeState(EnemyState::TRACE);
    // Requested after TRACE on purpose of order: a hidden player nearer than toAttackDis triggers
    // both calls, and FIRE is the last one.
    if (toPlayerDis < toAttackDis) ChangeState(EnemyState::FIRE);
}

void Enemy::ReloadState() {
    if (entering()) {
        stopAgent();
        setAniState(5);
        preState = state;
    }
    LookAtPlayer();
}

void Enemy::engageDecision() {
    // With the defaults, a player seen at 4 is fired at, one seen at 12 is walk-fired at, and one
    // hidden or beyond 27 is chased.
    if (CanSeePlayer(upTo(toAttackRangedDis)) && toPlayerDis <= toAttackRangedDis) {
        if (toPlayerDis < toAttackDis)
            ChangeState(EnemyState::FIRE);
        else if (toPlayerDis > toAttackDis)
            ChangeState(EnemyState::FIREMOVE);
    } else {
        ChangeState(EnemyState::TRACE);
    }
}

void Enemy::ReloadOver() {
    // The refill comes first, because the firing and chasing states send a soldier with an empty
    // magazine straight back to RELOAD.
    if (gun) gun->Reload();
    engageDecision();
}

void Enemy::BeAttack() {
    if (preState == EnemyState::DIE) return;
    LastDataManager::playerAmiTarget = gameObject();
    bAttack = true;
    WakeEnemy();
    engageDecision();
}

void Enemy::WakeEnemy() {
    battleM* bm = battleM::instance.get();
    if (!bm) return;
    eng::Vector3 self = transform().position();
    // A copy: waking a comrade must not disturb the walk over the list.
    std::vector<eng::Ref<EnemyBase>> list = bm->listEnemies;
    for (auto& r : list) {
        EnemyBase* e = r.get();
        // Comrades already alerted are passed over, so a fight in progress is not broken off for a
        // chase.
        if (!e || e == this || e->bAttack) continue;
        if (eng::Vector3::distance(e->transform().position(), self) >= kWakeRadius) continue;
        // Only the flag and the state are set, and the comrade's own WakeEnemy() is not called, so
        // this loop spreads the alarm no further than 10 units from the soldier that was hit.
        e->bAttack = true;
        e->ChangeState(EnemyState::TRACE);
    }
}

void Enemy::DieState() {
    // The rest runs once per death, so there is one drop and one trigger.
    if (!entering()) return;
    // Releases the spawn record that SetBornInfo() marked as in use.
    if (info) info->bUse = false;
    if (auto d = DropItem()) dropItemM::drop(d->kind, d->position);
    bAttack = false;
    if (animator) animator->setTrigger("Die");
    // From here on preState is DIE, which BeAttack(), FireState() and FireMoveState() test to
    // ignore a dead soldier.
    preState = state;
}

void Enemy::WhenPlayerDie() {
    bAttack = false;
    ChangeState(EnemyState::WALK);
}

void Enemy::AddPatrol(const std::vector<eng::SceneObject*>& list) {
    patrols.clear();
    for (eng::SceneObject* o : list)
        if (o) patrols.emplace_back(o);
}

void Enemy::SetBornInfo(std::shared_ptr<EnemyBornInfo> bornInfo) {
    // This has to precede the move, which leaves bornInfo empty.
    if (bornInfo) bornInfo->bUse = true;
    info = std::move(bornInfo);
}

void Enemy::syncAiTarget() {
    kit::AI* ai = ai_.get();
    // Comparing the owners catches a copied soldier whose reference still leads to the original's
    // AI.
    if (!ai || ai->gameObject() != gameObject()) {
        ai = gameObject()->getComponent<kit::AI>();
        ai_ = ai;
    }
    if (!ai || !ai->enabled() || dying()) return;
    // The AI is called only when its target disagrees with the alert flag, so an unchanged state
    // costs no repeated calls. The player's death clears the target even if the flag is still up.
    if (bAttack && !LastDataManager::bPlayerDie) {
        if (!ai->targetsPlayer()) ai->TargetPlayer();
    } else if (ai->targetsPlayer()) {
        ai->ClearTarget();
    }
}

void Enemy::onFrame() {
    EnemyBase::onFrame();
    // Runs after the base frame, so an alert change made there reaches the AI in the same frame.
    syncAiTarget();
}

void Enemy::onCloned(const eng::CloneMap& map) {
    EnemyBase::onCloned(map);
    // References into the soldier's own hierarchy must be moved to the copy's parts, or it would
    // use the original's gun and clothes. ai_ is left out because syncAiTarget() corrects it.
    map.remap(gun);
    map.remap(patrols);
    map.remap(rayPoint);
    map.remap(glasses);
    map.remap(scarf);
    map.remap(body);
}

void Enemy::inspect(eng::Inspector& in) {
    EnemyBase::inspect(in);
    in("runSpeed", runSpeed);
    in("walkSpeed", walkSpeed);
    in("toAttackRangedDis", toAttackRangedDis);
    in.readOnly("deltaTime", deltaTime);
    in.readOnly("idleTime", idleTime);
    in.readOnly("patrols", static_cast<int>(patrols.size()));
    in.readOnly("prePatrolsIndex", prePatrolsIndex);
    in.readOnly("hasBornInfo", info != nullptr);
}

}  // namespace game
