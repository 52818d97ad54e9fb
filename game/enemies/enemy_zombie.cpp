/*
 * Runs the zombie's states: a sighting leads from idling or walking to a charge, the charge to a
 * strike, and a strike whose target gets away back to the charge. Each state method does its setup
 * while entering() holds, then sets preState. The states share deltaTime as their clock, so each
 * setup that needs it restarts it. Hits come in through BeAttack and ShowDamageText, which may
 * break into the current state with a stagger, and bRevive shuts both reactions off while the
 * zombie gets up.
 */
#include "game/enemies/enemy_zombie.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/battle/climb_rules.h"
#include "game/data/climb_level_data.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/animator_ai.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/enemy_clips.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"

namespace game {

namespace {
constexpr float kChargeSeconds = 10;
// More than two hours, so a zombie born attacking in effect doesn't tire of its charge.
constexpr float kBornAttackChargeSeconds = 8000;
constexpr float kReviveSpeed = 0.5f;
constexpr float kHeadShotOdd = 0.5f;
constexpr float kBodyShotOdd = 0.2f;
}  // namespace

void EnemyZombie::AddEventClip(const std::vector<std::string>& eventNames,
                               const std::vector<float>& playPartTimes, const eng::AnimationClipPtr& clip) {
    if (!clip || !clip->events().empty()) return;
    // The shorter list sets the number of events, so a name without a time is dropped.
    for (size_t i = 0; i < eventNames.size() && i < playPartTimes.size(); ++i)
        clip->addEvent(playPartTimes[i] * clip->length(), eventNames[i]);
}

void EnemyZombie::Init() {
    findParts();
    state = climbBornAttack() ? EnemyState::TRACE : EnemyState::IDLE;
    if (kit::FPSPlayer* p = findPlayerComponent()) playerObj = p->gameObject();
    // Beyond the sight and attack ranges set below, so distance tests fail until a real distance
    // is measured.
    toPlayerDis = 1000;
    toFindDis = 20;
    toAttackDis = 5;
    runSpeed = 3;
    walkSpeed = 0.5f;
    if (!enemyAudio) enemyAudio = gameObject()->getComponent<eng::AudioSource>();
    if (!enemyAudioClips) enemyAudioClips = gameObject()->getComponent<EnemyClips>();
    if (!throwPoint) throwPoint = gameObject()->findChild("throwPoint");
    // At x scale 1 this gives 1.2 and a strike reach of 2.4 (multiple x 2); at scale 2 the reach
    // is 4.8.
    multiple = transform().localScale().x * 1.2f;
    if (LastDataManager::gameMode == GameMode::CLIMB)
        multipleAttack = ClimbLevelData::GetCurrentFloorData().multipleDamage;
    InitAniEvent();
}

void EnemyZombie::InitAniEvent() {
    eng::Animator* a = animator.get();
    if (!a || !a->controller()) return;
    clips = a->controller()->clips();
    for (auto& clip : clips) {
        if (!clip) continue;
        const std::string& n = clip->name();
        // The numbers are fractions of the clip: if it lasts 2 s, the voice comes at 0.2 s, the
        // blow at 0.6 s and the change of attack at 1.8 s.
        if (n == "ZombieAttack1")
            AddEventClip({"Attack1", "ChangeAttackAni", "PlayAudioAttack1"}, {0.3f, 0.9f, 0.1f}, clip);
        else if (n == "ZombieAttack2")
            AddEventClip({"Attack2", "ChangeAttackAni", "PlayAudioAttack2"}, {0.2f, 0.9f, 0.1f}, clip);
        else if (n == "StrikeHard")
            AddEventClip({"Attack3", "ChangeAttackAni", "PlayAudioAttack3"}, {0.25f, 0.9f, 0.1f}, clip);
        else if (n == "Throw")
            AddEventClip({"AttackRanged", "PlayAudioAttack1"}, {0.3f, 0.1f}, clip);
    }
}

float EnemyZombie::chargeLimit() const {
    return climbBornAttack() ? kBornAttackChargeSeconds : kChargeSeconds;
}

bool EnemyZombie::sighted() {
    // The sight test goes first because toPlayerDis holds the distance it leaves behind.
    if (CanSeePlayer(toFindDis) && toPlayerDis < toFindDis) {
        bAttack = true;
        return true;
    }
    return false;
}

EnemyState EnemyZombie::engageState() const {
    // With the starting reach of 5, a player seen at 8 units is charged and one at 4 is struck at
    // once.
    return toPlayerDis > toAttackDis ? EnemyState::TRACE : EnemyState::FIRE;
}

void EnemyZombie::beginIdle() {
    bAttack = false;
    setAniState(0);
}

bool EnemyZombie::walkSighting() {
    if (!sighted()) return false;
    ChangeState(engageState());
    return true;
}

void EnemyZombie::beginWalk() {
    AnimatorAI::AnimatorRandom(animator.get(), aniStateLayer0, {1, 2}, {50, 50});
    walkSpeed = eng::Random::range(0.3f, 0.6f);
    startAgent(walkSpeed);
}

void EnemyZombie::TraceState() {
    // Checked before the setup, so a zombie that is already close attacks without a frame of
    // running. On a first charge the reach is still 5; onChargeEntry then shortens it.
    if (CanSeePlayer(closeDistance()) && toPlayerDis < closeDistance()) {
        ChangeState(closeState());
        return;
    }
    if (entering()) {
        deltaTime = 0;
        startAgent(runSpeed);
        setAniState(4);
        LookAtPlayer();
        onChargeEntry();
        preState = state;
    }
    headFor(playerPosition());
    deltaTime += eng::Time::deltaTime();
    // The clock runs from the start of the charge and seeing the player doesn't restart it, so
    // even a pursuit in plain view drops to WALK, where a new sighting can start the next one.
    if (deltaTime >= chargeLimit()) {
        ChangeState(EnemyState::WALK);
        deltaTime = 0;
    }
}

void EnemyZombie::FireState() {
    if (entering()) {
        stopAgent();
        AnimatorAI::AnimatorRandom(animator.get(), aniStateLayer0, {5, 6}, {50, 50});
        deltaTime = 0;
        // Repeated here because a sighting can lead straight to FIRE without the charge that sets
        // this reach.
        toAttackDis = multiple * 2;
        preState = state;
    }
    if (CanSeePlayer(upTo(toAttackDis)) && toPlayerDis <= toAttackDis)
        LookAtPlayer();
    else
        ChangeState(EnemyState::TRACE);
}

void EnemyZombie::RunAway() {
    if (entering()) {
        stopAgent();
        if (agent) agent->speed = 0;
        AnimatorAI::AnimatorSetTrigger(animator.get(), aniHit);
        if (eng::AudioSource* src = enemyAudio.get())
            if (EnemyClips* c = enemyAudioClips.get(); c && c->behit) src->playOneShot(c->behit);
        deltaTime = 0;
        preState = state;
    }
    deltaTime += eng::Time::deltaTime();
    if (deltaTime >= beHitTime) ChangeState(EnemyState::TRACE);
}

void EnemyZombie::ReviveState() {
    if (entering()) {
        bAttack = true;
        // While set, it keeps CanStartRevive false and makes BeAttack and ShowDamageText skip
        // their reactions.
        bRevive = true;
        startAgent(kReviveSpeed);
        setAniState(9);
        deltaTime = 0;
        preState = state;
    }
    eng::Vector3 p = playerPosition();
    headFor(p);
    // Measured on every frame of the revive: a distance left over from an
    // earlier sight test must not end it.
    toPlayerDis = eng::Vector3::distance(transform().position(), p);
    deltaTime += eng::Time::deltaTime();
    if (deltaTime >= reviveTime || toPlayerDis <= kReviveReachDistance) {
        // Health is refilled at the end of the revive, whether time ran out or the player came
        // within reach.
        if (auto* cd = gameObject()->getComponent<CharacterDamage>()) cd->hitPoints = cd->initialHitPoints;
        bRevive = false;
        ChangeState(EnemyState::TRACE);
    }
}

void EnemyZombie::DieState() {
    // Death can cut a revive short, so the flag is cleared here as well.
    if (entering()) bRevive = false;
    Enemy::DieState();
}

void EnemyZombie::BeAttack() {
    LastDataManager::playerAmiTarget = gameObject();
    // The hit zombie becomes the player's target in any case, but one already alerted or reviving
    // skips the base reaction.
    if (!bAttack && !bRevive) Enemy::BeAttack();
}

bool EnemyZombie::rollStagger(float draw, bool bHeadShoot) {
    // The test uses the chance built up by earlier hits, so the first hit after a reset can't
    // stagger. With a draw of 0.3 each time, body shots compare 0, 0.2 and 0.4, and the third
    // staggers; two head shots bring the chance to 1.
    if (hitOdd > draw) {
        hitOdd = 0;
        return true;
    }
    hitOdd += bHeadShoot ? kHeadShotOdd : kBodyShotOdd;
    return false;
}

void EnemyZombie::ShowDamageText(float damage, bool bHeadShoot) {
    // A stagger now would leave REVIVE with bRevive still set, so the hit is ignored here
    // altogether.
    if (bRevive) return;
    Enemy::ShowDamageText(damage, bHeadShoot);
    if (rollStagger(eng::Random::range(0.0f, 1.0f), bHeadShoot)) ChangeState(EnemyState::RUNAWAY);
}

void EnemyZombie::onCloned(const eng::CloneMap& map) {
    Enemy::onCloned(map);
    map.remap(throwPoint);
    map.remap(enemyAudioClips);
}

void EnemyZombie::inspect(eng::Inspector& in) {
    Enemy::inspect(in);
    in.readOnly("multiple", multiple);
    in("multipleAttack", multipleAttack);
    in("bCanRevive", bCanRevive);
    in.readOnly("bRevive", bRevive);
    in("beHitTime", beHitTime);
    in("reviveTime", reviveTime);
    in.readOnly("hitOdd", hitOdd);
}

}  // namespace game
