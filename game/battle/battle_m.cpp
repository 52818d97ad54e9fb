/*
 * Drives a battle from scene start to result. onStart finds the player and camera, then Init loads
 * the level rows and EnterMap sets up the field and the first wave. From there deaths drive
 * everything: hookUp subscribes whenEnemyDie to each enemy, which counts the kill and then either
 * wins or schedules a refill. Both endings go through winOrLose, and ResumeAfterRevive can reopen
 * a lost battle. The flags and kill counters in LastDataManager are shared with other code and
 * must agree with stats.
 */
#include "game/battle/battle_m.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/battle_flow.h"
#include "game/battle/born_point.h"
#include "game/battle/climb_rules.h"
#include "game/battle/loading.h"
#include "game/battle/pool_behaviour.h"
#include "game/battle/revive.h"
#include "game/battle/settlement.h"
#include "game/battle/smallmap.h"
#include "game/battle/top_left_battle_ui.h"
#include "game/battle/top_time.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/enemy_zombie.h"
#include "game/enemies/player_ref.h"
#include "game/player/battle_ui.h"
#include "game/player/control_scheme.h"
#include "game/player/weapon_wrap_control.h"
#include "kit/camera_control.h"
#include "kit/fps_player.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"

namespace game {

// winOrLose starts these two through invoke with their names as strings, so renaming a method
// means changing its string too.
VS_METHOD(battleM, ShowResultNum);
VS_METHOD(battleM, settlementEnterWin);

namespace {
// Calls `f` on the live component behind a weak handle, if there is one.
template <class T, class F>
void with(const eng::Ref<T>& ref, F&& f) {
    if (T* t = ref.get()) f(*t);
}
// Takes a member function of bgmusicM, so callers name the sound and need no check of their own;
// without a music object nothing happens.
void withMusic(void (bgmusicM::*play)()) {
    if (bgmusicM* m = bgmusicM::instance.get()) (m->*play)();
}
void refreshMinimap() {
    with(smallmap::m_this, [](smallmap& m) { m.UpdateSmallMapList(); });
}
// The minimap, the timer and the battle music stop with the battle.
void leaveBattlePanels() {
    with(smallmap::m_this, [](smallmap& m) { m.free(); });
    with(topTime::m_this, [](topTime& t) { t.leaveGame(); });
    withMusic(&bgmusicM::leaveBattle);
}
}  // namespace

ClimbRules* climbRules() {
    battleM* b = battleM::instance.get();
    return b ? b->climbRules() : nullptr;
}

// Without a battle or Climb rules this gives a default Keep, so callers need no check for the game
// mode.
ClimbRules::Keep climbKeep() {
    ClimbRules* r = climbRules();
    return r ? r->keep() : ClimbRules::Keep{};
}

bool climbBornAttack() {
    ClimbRules* r = climbRules();
    return r && r->bornAttack();
}

bool climbHeadShotBuff() {
    ClimbRules* r = climbRules();
    return r && r->buffHeadShoot();
}

bool climbAdditionChoiceOpen() {
    ClimbRules* r = climbRules();
    return r && r->additionChoiceOpen();
}

// The rules are kept as a raw pointer and do not keep their owner alive; the life token is what
// tells later whether that pointer may still be used.
void battleM::setClimbRules(ClimbRules* rules, const eng::Object& owner) {
    climbRules_ = rules;
    climbOwner_ = owner.lifeToken();
}

// The token can outlive its object, so a successful lock is not enough: target must be set as well
// before the pointer is handed out.
ClimbRules* battleM::climbRules() const {
    auto owner = climbOwner_.lock();
    return owner && owner->target ? climbRules_ : nullptr;
}

void battleM::onCreate() {
    instance = this;
}

// Objects already marked for destruction are skipped, so none is destroyed twice. Enemies and
// bodies are separate lists because moveToDead shifts an enemy from one to the other when it dies.
void battleM::onDestroy() {
    // Enemies live under the persistent pools: they must not outlive their battle.
    for (auto& r : listEnemies)
        if (EnemyBase* e = r.get(); e && !e->gameObject()->destroyPending()) e->gameObject()->destroy();
    for (auto& r : listDeadEnemy)
        if (eng::SceneObject* o = r.get(); o && !o->destroyPending()) o->destroy();
    listEnemies.clear();
    listDeadEnemy.clear();
    // Another battleM may have registered itself in onCreate by now; its handle must not be
    // cleared by the old one.
    if (instance.get() == this) instance.reset();
}

// The player is looked for in steps: the camera controller's own reference, then the component on
// playerObj, then findPlayerComponent. If only the component turns up, playerObj is taken from it,
// since placing, hiding and measuring from the player all use playerObj.
void battleM::onStart() {
    if (eng::Camera* cam = eng::Camera::main())
        m_CameraControl = cam->gameObject()->getComponent<kit::CameraControl>();
    if (kit::CameraControl* cc = m_CameraControl.get()) {
        playerObj = cc->playerObj;
        if (cc->FPSPlayerComponent) m_FPSPlayer = cc->FPSPlayerComponent;
    } else {
        eng::log::error("battleM: the main camera has no camera controller");
    }
    if (!m_FPSPlayer) {
        if (playerObj) m_FPSPlayer = playerObj->getComponent<kit::FPSPlayer>();
        if (!m_FPSPlayer) m_FPSPlayer = findPlayerComponent();
    }
    if (!playerObj && m_FPSPlayer) playerObj = m_FPSPlayer->gameObject();
    uiCanvas = eng::SceneObject::find("UI Canvas");
    switch (LastDataManager::gameMode) {
        case GameMode::NORMAL:
            Init();
            break;
        case GameMode::CLIMB:
            // The rules must have been registered through setClimbRules before this runs, because
            // nothing here tries again later.
            if (ClimbRules* rules = climbRules())
                rules->startRun();
            else
                eng::log::error("battleM: a Climb battle without the Climb rules");
            break;
        case GameMode::NONE:
            break;
    }
}

// The order matters: EnterMap searches the rows InitMapData loads and takes its positions from
// BornPoint.
void battleM::Init() {
    InitMapData();
    if (BornPoint* bp = BornPoint::instance.get())
        bp->Init();
    else
        eng::log::error("battleM: the scene has no BornPoint");
    EnterMap();
}

// Clearing first keeps a second call from doubling the rows.
void battleM::InitMapData() {
    maps.clear();
    for (const LevelDataInfo& row : LevelData::levelDataInfos) maps.push_back(MapInfo::From(row));
}

// Falls back to the origin when there is no player object, so spawn queries still get a point.
eng::Vector3 battleM::playerPosition() const {
    eng::SceneObject* p = playerObj.get();
    return p ? p->transform().position() : eng::Vector3{};
}

// The mouse look is taken from the player, or from the camera controller if the player has none.
// Look, camera and cursor are switched together, so a finished battle does not keep turning the
// view.
void battleM::setControlsEnabled(bool on) {
    kit::FPSPlayer* p = m_FPSPlayer.get();
    kit::SmoothMouseLook* look = p ? p->MouseLookComponent.get() : nullptr;
    if (!look && m_CameraControl) look = m_CameraControl->mouseLook.get();
    if (look) look->setEnabled(on);
    if (kit::CameraControl* cc = m_CameraControl.get()) cc->setEnabled(on);
    setLookCursor(on);
}

void battleM::EnterMap() {
    // These flags are cleared before anything else because win and lose return at once while bWin
    // or bPlayerDie is set; a leftover flag from the last battle would block the end of this one.
    LastDataManager::bPlayerDie = false;
    LastDataManager::bWin = false;
    LastDataManager::bLose = false;
    LastDataManager::lastAddHistoryHeadShootNum = 0;
    LastDataManager::lastAddHistoryKIllNum = 0;

    dataBase* db = dataBase::m_this.get();
    int last = db ? db->GetLastLevel() : 0;
    // Rows are matched by their levelIndex, not by position in the table. The index counts from
    // zero, which is why the message below prints last + 1.
    auto it =
        std::find_if(maps.begin(), maps.end(), [last](const MapInfo& m) { return m.levelIndex == last; });
    if (it == maps.end()) {
        if (maps.empty()) {
            // Nothing to play: leave the loading panel and go home at once
            // rather than hold a battle scene that never starts.
            eng::log::error("battleM: level ", last + 1,
                            " cannot start: the level table is empty; back to the home screen");
            if (loading* panel = loading::instance.get()) panel->loadDone();
            BattleFlow::enterHome();
            return;
        }
        eng::log::error("battleM: no level row for level index ", last, "; playing the first row");
        it = maps.begin();
    }
    // A copy, so later changes to maps do not touch the level in play.
    mapCurrent = *it;
    hasMap = true;

    withMusic(&bgmusicM::enterBattle);
    if (kit::FPSPlayer* p = m_FPSPlayer.get())
        if (kit::PlayerWeapons* pw = p->PlayerWeaponsComponent.get()) pw->GiveAllWeaponsAndAmmo();
    if (eng::SceneObject* p = playerObj.get()) p->setActive(true);
    setControlsEnabled(true);
    // Both this and surplusEnemyNum must be set before CreateByLevel, which sizes the first wave
    // from them. The player must also be in place by then, as spawn points are chosen from the
    // player's position.
    everyLivingCount = mapCurrent.everyLivingCount;

    BornPoint* bp = BornPoint::instance.get();
    if (bp && playerObj) playerObj->transform().setPosition(bp->GetRandomPlayerPoint());
    if (bp) {
        bp->CreateCans();
        bp->CreateCrates();
        eng::Vector3 e = bp->GetCurrentPlayerPointEuler();
        SetPlayerDir(e.x, e.y, e.z);
    }
    // The view glides down from 6 m above the player's new spot: the camera's
    // rig goes to the player first, so the glide starts above this start.
    if (kit::CameraControl* cc = m_CameraControl.get()) cc->snapToPlayer();
    if (eng::Camera* cam = eng::Camera::main())
        cam->transform().setPosition(playerPosition() + eng::Vector3{0, 6, 0});
    surplusEnemyNum = mapCurrent.enemyCountAll;
    CreateByLevel();
    with(loading::instance, [](loading& l) { l.loadDone(); });
    // The statistics start afresh here with the level's total, before the counter is drawn from
    // them.
    stats = BattleStats{};
    stats.total = mapCurrent.enemyCountAll;
    with(topLeftBattleUI::m_this, [this](topLeftBattleUI& ui) {
        ui.showKills(stats);
        ui.setBulletShow(false);
        ui.ResetHpBar();
    });
    if (db) db->gainGrenade(0);
    with(smallmap::m_this, [](smallmap& m) { m.EnterGame(); });
    with(topTime::m_this, [this](topTime& t) { t.enterGame(mapCurrent); });
    with(WeaponWrapControl::instance, [](WeaponWrapControl& w) { w.EnterBattle(); });
    with(battleUI::instance, [](battleUI& hud) { hud.enterGame(); });
    // A level of kind 2 plays neither sound.
    if (mapCurrent.bossLevel == 0)
        withMusic(&bgmusicM::playLetsGoAS);
    else if (mapCurrent.bossLevel == 1)
        withMusic(&bgmusicM::PlayDangeAS);
}

// The look angles are offsets from the view's starting rotation, and pitch runs the opposite way.
// With a start of (350, 90) and a target of (20, 120), the start pitch becomes -10, so
// horizontalAngle is 30 and verticalAngle is -10 - 20 = -30. Roll is ignored.
void battleM::SetPlayerDir(float x, float y, float z) {
    (void)z;
    kit::FPSPlayer* p = m_FPSPlayer.get();
    kit::SmoothMouseLook* look = p ? p->MouseLookComponent.get() : nullptr;
    if (!look && m_CameraControl) look = m_CameraControl->mouseLook.get();
    if (!look) return;
    eng::Vector3 start = look->startEuler();
    // Maps pitch from 0-360 to the range around zero, so 350 and -10 count as the same tilt and
    // the difference does not jump by a full turn.
    auto signedPitch = [](float a) { return a > 180 ? a - 360 : a; };
    look->horizontalAngle = y - start.y;
    look->verticalAngle = signedPitch(start.x) - signedPitch(x);
    look->applyRotation();
}

// With 8 allowed alive and 5 in the level, 5 are asked for. Only enemies really created leave the
// surplus, so one that fails here can still be scheduled by a later kill.
void battleM::CreateByLevel() {
    BornPoint* bp = BornPoint::instance.get();
    if (!bp) return;
    // Never more than the level's total, even when its wave is larger.
    int count = std::min(everyLivingCount, surplusEnemyNum);
    for (const auto& info : bp->GetEnemyInfoBegin(playerPosition(), count))
        if (createEnemy(info)) --surplusEnemyNum;
}

// The level's kind picks the pool call, and only then is the object checked for its EnemyBase and
// hooked up. An enemy that skipped hookUp would be missing from listEnemies, and its death would
// never be counted.
EnemyBase* battleM::createEnemy(const std::shared_ptr<EnemyBornInfo>& info) {
    if (!info) return nullptr;
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    if (!pools) {
        eng::log::error("battleM: no pool facade; no enemy created");
        return nullptr;
    }
    eng::SceneObject* obj = nullptr;
    bool revive = false;
    switch (mapCurrent.bossLevel) {
        case 0:
            obj = pools->AddEnemy(info);
            break;
        case 1:
            // The armed boss or one of the two zombie bosses, a third each.
            switch (eng::Random::range(0, 3)) {
                case 0:
                    obj = pools->AddBoss(info);
                    break;
                case 1:
                    obj = pools->AddEnemyZombieBoss(info, 0);
                    revive = true;
                    break;
                default:
                    obj = pools->AddEnemyZombieBoss(info, 1);
                    revive = true;
                    break;
            }
            break;
        case 2: {
            // A draw of 0.7 or more picks variant 1, so about three zombies in ten. Whether it may
            // revive is a second, independent draw.
            obj = pools->AddEnemyZombie(info, eng::Random::range(0.0f, 1.0f) >= 0.7f ? 1 : 0);
            revive = zombieRevives(mapCurrent.mapIndex, eng::Random::range(0.0f, 1.0f));
            break;
        }
        default:
            // Warns once per battle object, since each creation attempt of such a level would land
            // here.
            if (!warnedKind_)
                eng::log::warning("battleM: level kind ", mapCurrent.bossLevel, " creates nothing");
            warnedKind_ = true;
            return nullptr;
    }
    if (obj && revive)
        if (auto* z = obj->getComponent<EnemyZombie>()) z->bCanRevive = true;
    EnemyBase* e = obj ? obj->getComponent<EnemyBase>() : nullptr;
    if (!e) {
        if (obj) {
            eng::log::error("battleM: \"", obj->name(), "\" has no enemy component");
            // An object without an enemy component could not be tracked or counted, so it is
            // removed rather than left standing in the map.
            obj->destroy();
        }
        return nullptr;
    }
    hookUp(e);
    return e;
}

// A draw of 0.4 does not revive on map 4, where the limit is 0.3, but does on map 5, where it is
// 0.5. Maps below 3 have no reviving zombies.
bool battleM::zombieRevives(int mapIndex, float draw) {
    if (mapIndex == 3 || mapIndex == 4) return draw <= 0.3f;
    if (mapIndex > 4) return draw <= 0.5f;
    return false;
}

// Runs once for each life of an enemy, not once for each object. The damage range comes from the
// level row, so it is written again whenever a pooled enemy returns.
void battleM::hookUp(EnemyBase* e) {
    if (auto* cd = e->gameObject()->getComponent<CharacterDamage>()) {
        // A pooled enemy comes back: one subscription per life.
        cd->onDie.unsubscribe(*this);
        cd->onDie.subscribe(*this, [this](const EnemyDeath& d) { whenEnemyDie(d); });
    } else {
        eng::log::error("battleM: \"", e->gameObject()->name(), "\" has no CharacterDamage; it cannot die");
    }
    listEnemies.emplace_back(e);
    e->minAp = mapCurrent.minAp;
    e->maxAp = mapCurrent.maxAp;
    ++createdCount;
    // The cast to an unsigned type turns a negative value into a huge one, so this one comparison
    // guards both ends of the array.
    if (auto t = static_cast<size_t>(e->enemyType); t < createdByType.size()) ++createdByType[t];
    // Counts live handles rather than taking the list's size, because an enemy destroyed without a
    // death leaves an empty handle behind.
    int alive = 0;
    for (auto& r : listEnemies) alive += r ? 1 : 0;
    maxAliveCount = std::max(maxAliveCount, alive);
    refreshMinimap();
}

// The counters are raised before the display and onKill, so listeners see this kill included. With
// 10 enemies and 4 in the first wave, the surplus is 6: the first six kills schedule a refill
// each, the next three schedule nothing, and the tenth calls win.
void battleM::whenEnemyDie(const EnemyDeath& death) {
    ++stats.killed;
    ++LastDataManager::lastAddHistoryKIllNum;
    if (death.headShot) {
        ++stats.headShots;
        ++LastDataManager::lastAddHistoryHeadShootNum;
    }
    with(topLeftBattleUI::m_this, [this](topLeftBattleUI& ui) { ui.showKills(stats); });
    onKill.raise(stats);
    if (stats.killed >= mapCurrent.enemyCountAll) {
        win();
    } else if (surplusEnemyNum > 0) {
        // The surplus drops when the refill is scheduled, not when it appears. Otherwise several
        // kills within the two seconds could schedule more enemies than the level has left.
        --surplusEnemyNum;
        startRefill(1, 2.0f);
    }
    // The body moves last, so onKill listeners still find the enemy in listEnemies.
    moveToDead(death.body);
}

void battleM::startRefill(int count, float delay) {
    // Counted before the routine starts; DelayedCreation takes the same number off once its wait
    // is over.
    pendingRefills_ += count;
    startRoutine(DelayedCreation(count, delay));
}

// The parameters are passed by value because they must live in the coroutine across the wait;
// references to the caller's variables would dangle.
eng::Routine battleM::DelayedCreation(int count, float delay) {
    co_await eng::waitSeconds(delay);
    pendingRefills_ -= count;
    // A kill booked after the player died can still start a refill. If the player is still dead
    // when it is due, it is set aside for ResumeAfterRevive instead of creating an enemy.
    if (LastDataManager::bPlayerDie) {
        droppedRefills += count;
        co_return;
    }
    BornPoint* bp = BornPoint::instance.get();
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<EnemyBornInfo> info =
            bp ? bp->GetEnemyInfoFar(playerPosition(), everyLivingCount) : nullptr;
        if (!createEnemy(info)) eng::log::error("battleM: a refill could not be created");
    }
}

// A stopped routine never reaches the line that lowers pendingRefills_, so the outstanding number
// is moved over here. Call it only after the routines have been stopped, or the same refills would
// be counted twice.
void battleM::dropPendingRefills() {
    droppedRefills += pendingRefills_;
    pendingRefills_ = 0;
}

void battleM::moveToDead(eng::SceneObject* body) {
    if (!body) return;
    EnemyBase* e = body->getComponent<EnemyBase>();
    // Also sweeps out handles whose enemy no longer exists. The minimap is refreshed after the
    // removal so that it reads the shortened list.
    listEnemies.erase(std::remove_if(listEnemies.begin(), listEnemies.end(),
                                     [e](const eng::Ref<EnemyBase>& r) { return !r || r.get() == e; }),
                      listEnemies.end());
    refreshMinimap();
    listDeadEnemy.emplace_back(body);
}

void battleM::win() {
    // Reaching the total while the player is dead does not win here; ResumeAfterRevive checks the
    // total again after a revive.
    if (LastDataManager::bWin || LastDataManager::bPlayerDie) return;
    // Gold and outcome are filled in before winOrLose, which passes stats to the onBattleEnded
    // listeners.
    stats.gold = mapCurrent.gold;
    stats.outcome = BattleOutcome::Won;
    winOrLose(true);
    if (dataBase* db = dataBase::m_this.get()) db->gainGold(mapCurrent.gold);
    withMusic(&bgmusicM::playWinAS);
}

void battleM::lose(LossCause cause) {
    // A time-out and a death in one frame lose once.
    if (LastDataManager::bWin || LastDataManager::bPlayerDie) return;
    // Set for a time-out as well as a death, so playing() is already false when the enemies are
    // told below.
    LastDataManager::bPlayerDie = true;
    stats.gold = mapCurrent.gold / 2;
    stats.outcome = BattleOutcome::Lost;
    stats.lossCause = cause;
    // Works on a copy, so an enemy that changes listEnemies while reacting cannot upset the loop.
    std::vector<eng::Ref<EnemyBase>> living = listEnemies;
    for (auto& r : living)
        if (EnemyBase* e = r.get()) e->WhenPlayerDie();
    withMusic(&bgmusicM::playDieAS);
    winOrLose(false);
}

// Expects stats to be final except for later saving, since the revive offer, the results screen
// and onBattleEnded all read it. A win shows its screen after a delay in slow motion; a loss opens
// the revive offer if it is unused and a life is left, otherwise the results at once.
void battleM::winOrLose(bool isWin) {
    stopAllRoutines();
    dropPendingRefills();
    if (eng::SceneObject* p = playerObj.get()) p->setActive(false);
    if (kit::FPSPlayer* p = m_FPSPlayer.get()) p->seccess();
    with(battleUI::instance, [](battleUI& hud) { hud.seccess(); });
    setControlsEnabled(false);
    if (isWin) {
        LastDataManager::bWin = true;
        eng::Time::setTimeScale(0.5f);
        invoke("ShowResultNum", 0.1f);
        invoke("settlementEnterWin", 1.5f);
    } else if (Revive* revive = Revive::instance.get(); revive && !revive->GetReviveState() &&
                                                          Revive::HasExtraLife()) {
        // The kill counts are not saved on this branch, because the battle may go on with the same
        // counters after a revive.
        revive->Enter(stats.lossCause);
        LastDataManager::winCount = 0;
    } else {
        invoke("ShowResultNum", 0.1f);
        with(settlement::m_this, [this](settlement& s) { s.enter(stats); });
    }
    if (dataBase* db = dataBase::m_this.get()) db->tempWeapons.fill(0);
    leaveBattlePanels();
    onBattleEnded.raise(stats);
}

bool battleM::playing() const {
    return stats.outcome == BattleOutcome::Playing && !LastDataManager::bPlayerDie && !LastDataManager::bWin;
}

// The death flag is cleared first because win() refuses to run while it is set. If 10 of 10 were
// killed while the player was dead, this wins at once and no refill is needed.
void battleM::ResumeAfterRevive() {
    LastDataManager::bPlayerDie = false;
    stats.outcome = BattleOutcome::Playing;
    stats.lossCause = LossCause::None;
    if (hasMap && stats.killed >= mapCurrent.enemyCountAll) {
        win();
        return;
    }
    if (droppedRefills > 0) {
        // The count is taken and zeroed before scheduling, so a second loss adds only what is then
        // still outstanding.
        int n = droppedRefills;
        droppedRefills = 0;
        startRefill(n, 2.0f);
    }
}

void battleM::settlementEnterWin() {
    // Ends the slow motion winOrLose started; without this the results screen and what follows
    // would stay at half speed.
    eng::Time::setTimeScale(1.0f);
    with(settlement::m_this, [this](settlement& s) { s.enter(stats); });
    ++LastDataManager::winCount;
}

// Hands over this battle's own counts, which EnterMap sets back to zero at the next start.
void battleM::ShowResultNum() {
    dataBase* db = dataBase::m_this.get();
    if (!db) return;
    db->SaveKillNum(LastDataManager::lastAddHistoryKIllNum);
    db->SaveHeadShootNum(LastDataManager::lastAddHistoryHeadShootNum);
}

// Removes enemies without booking kills, so neither stats nor the surplus changes. The living go
// back to the pools when there are any, while bodies are destroyed. Each list is copied and
// emptied first, so code run by a removal sees no half-cleared list.
void battleM::ClearEnemy() {
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    std::vector<eng::Ref<EnemyBase>> living = listEnemies;
    listEnemies.clear();
    for (auto& r : living) {
        EnemyBase* e = r.get();
        if (!e) continue;
        if (pools)
            pools->RemoveEnemy(e->gameObject());
        else
            e->gameObject()->destroy();
    }
    std::vector<eng::Ref<eng::SceneObject>> dead = listDeadEnemy;
    listDeadEnemy.clear();
    for (auto& r : dead)
        if (eng::SceneObject* o = r.get(); o && !o->destroyPending()) o->destroy();
}

// Leaves the field without deciding a result: nothing is paid or saved and onBattleEnded is not
// raised.
void battleM::leaveMap() {
    eng::Time::setTargetFrameRate(30);
    if (eng::SceneObject* c = uiCanvas.get()) c->setActive(false);
    if (eng::SceneObject* p = playerObj.get()) p->setActive(false);
    kit::FPSPlayer* p = m_FPSPlayer.get();
    if (kit::SmoothMouseLook* look = p ? p->MouseLookComponent.get() : nullptr) look->setEnabled(false);
    setLookCursor(false);
    ClearEnemy();
    leaveBattlePanels();
}

void battleM::inspect(eng::Inspector& in) {
    // Shows -1 until EnterMap has picked a row, as 0 is a real level index.
    in.readOnly("levelIndex", hasMap ? mapCurrent.levelIndex : -1);
    in.readOnly("bossLevel", mapCurrent.bossLevel);
    in.readOnly("enemyCountAll", mapCurrent.enemyCountAll);
    // The entries that are not read-only act on the running battle: a changed kill count is
    // compared with the level's total at the next death.
    in("killedCount", stats.killed);
    in("headShootCount", stats.headShots);
    in.readOnly("everyLivingCount", everyLivingCount);
    in("surplusEnemyNum", surplusEnemyNum);
    in.readOnly("living", static_cast<int>(listEnemies.size()));
    in.readOnly("dead", static_cast<int>(listDeadEnemy.size()));
    in.readOnly("pendingRefills", pendingRefills_);
    in.readOnly("droppedRefills", droppedRefills);
    in.readOnly("createdCount", createdCount);
    in.readOnly("maxAliveCount", maxAliveCount);
}

}  // namespace game
