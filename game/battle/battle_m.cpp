#include "game/battle/battle_m.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "game/battle/battle_hooks.h"
#include "game/battle/born_point.h"
#include "game/battle/pool_behaviour.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/player_ref.h"
#include "game/player/control_scheme.h"
#include "kit/camera_control.h"
#include "kit/fps_player.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"

namespace game {

VS_METHOD(battleM, ShowResultNum);
VS_METHOD(battleM, settlementEnterWin);

namespace hooks = battle_hooks;

void battleM::onCreate() {
    instance = this;
}

void battleM::onDestroy() {
    // Enemies live under the persistent pools: they must not outlive their battle.
    for (auto& r : listEnemies)
        if (EnemyBase* e = r.get(); e && !e->gameObject()->destroyPending()) e->gameObject()->destroy();
    for (auto& r : listDeadEnemy)
        if (eng::SceneObject* o = r.get(); o && !o->destroyPending()) o->destroy();
    listEnemies.clear();
    listDeadEnemy.clear();
    if (instance.get() == this) instance.reset();
}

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
            hooks::call(hooks::climb::initOverture);
            break;
        case GameMode::NONE:
            break;
    }
}

void battleM::Init() {
    InitMapData();
    if (BornPoint* bp = BornPoint::instance.get())
        bp->Init();
    else
        eng::log::error("battleM: the scene has no BornPoint");
    EnterMap();
}

void battleM::InitMapData() {
    maps.clear();
    for (const LevelDataInfo& row : LevelData::levelDataInfos) maps.push_back(MapInfo::From(row));
}

eng::Vector3 battleM::playerPosition() const {
    eng::SceneObject* p = playerObj.get();
    return p ? p->transform().position() : eng::Vector3{};
}

void battleM::setControlsEnabled(bool on) {
    kit::FPSPlayer* p = m_FPSPlayer.get();
    kit::SmoothMouseLook* look = p ? p->MouseLookComponent.get() : nullptr;
    if (!look && m_CameraControl) look = m_CameraControl->mouseLook.get();
    if (look) look->setEnabled(on);
    if (kit::CameraControl* cc = m_CameraControl.get()) cc->setEnabled(on);
    setLookCursor(on);
}

void battleM::EnterMap() {
    LastDataManager::bPlayerDie = false;
    LastDataManager::bWin = false;
    LastDataManager::bLose = false;
    LastDataManager::lastAddHistoryHeadShootNum = 0;
    LastDataManager::lastAddHistoryKIllNum = 0;

    dataBase* db = dataBase::m_this.get();
    int last = db ? db->GetLastLevel() : 0;
    auto it =
        std::find_if(maps.begin(), maps.end(), [last](const MapInfo& m) { return m.levelIndex == last; });
    if (it == maps.end()) {
        if (maps.empty()) {
            eng::log::error("battleM: the level table is empty; the battle cannot start");
            return;
        }
        eng::log::error("battleM: no level row for level index ", last, "; playing the first row");
        it = maps.begin();
    }
    mapCurrent = *it;
    hasMap = true;

    hooks::call(hooks::music::enterBattle);
    if (kit::FPSPlayer* p = m_FPSPlayer.get())
        if (kit::PlayerWeapons* pw = p->PlayerWeaponsComponent.get()) pw->GiveAllWeaponsAndAmmo();
    if (eng::SceneObject* p = playerObj.get()) p->setActive(true);
    setControlsEnabled(true);
    everyLivingCount = mapCurrent.everyLivingCount;

    BornPoint* bp = BornPoint::instance.get();
    if (bp && playerObj) playerObj->transform().setPosition(bp->GetRandomPlayerPoint());
    hooks::call(hooks::scene::applyLook, db ? db->GetLastMap() : 0);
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
    hooks::call(hooks::scene::loadingDone);
    killedCount = 0;
    hooks::call(hooks::status::enemyCounter, 0, mapCurrent.enemyCountAll);
    hooks::call(hooks::status::hideBulletCounter);
    hooks::call(hooks::status::resetHealthBar, 100.0f);
    hooks::call(hooks::scene::hideTopFloorBanner);
    if (db) db->gainGrenade(0);
    hooks::call(hooks::status::minimapEnter);
    hooks::call(hooks::status::timerEnter, mapCurrent);
    hooks::call(hooks::scene::loadoutEnterBattle);
    hooks::call(hooks::hud::enterGame);
    if (mapCurrent.bossLevel == 0)
        hooks::call(hooks::music::letsGo);
    else if (mapCurrent.bossLevel == 1)
        hooks::call(hooks::music::danger);
}

void battleM::SetPlayerDir(float x, float y, float z) {
    (void)z;
    kit::FPSPlayer* p = m_FPSPlayer.get();
    kit::SmoothMouseLook* look = p ? p->MouseLookComponent.get() : nullptr;
    if (!look && m_CameraControl) look = m_CameraControl->mouseLook.get();
    if (!look) return;
    eng::Vector3 start = look->startEuler();
    auto signedPitch = [](float a) { return a > 180 ? a - 360 : a; };
    look->horizontalAngle = y - start.y;
    look->verticalAngle = signedPitch(start.x) - signedPitch(x);
    look->applyRotation();
}

void battleM::CreateByLevel() {
    BornPoint* bp = BornPoint::instance.get();
    if (!bp) return;
    // Never more than the level's total, even when its wave is larger.
    int count = std::min(everyLivingCount, surplusEnemyNum);
    for (const auto& info : bp->GetEnemyInfoBegin(playerPosition(), count))
        if (createEnemy(info)) --surplusEnemyNum;
}

EnemyBase* battleM::createEnemy(const std::shared_ptr<EnemyBornInfo>& info) {
    if (!info) return nullptr;
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    if (!pools) {
        eng::log::error("battleM: no pool facade; no enemy created");
        return nullptr;
    }
    eng::SceneObject* obj = nullptr;
    switch (mapCurrent.bossLevel) {
        case 0:
            obj = pools->AddEnemy(info);
            break;
        case 1:
        case 2:
            if (!warnedKind_)
                eng::log::warning("battleM: ", mapCurrent.bossLevel == 1 ? "boss" : "zombie",
                                  " waves are not part of this build; level ", mapCurrent.levelIndex + 1,
                                  " creates no enemies");
            warnedKind_ = true;
            return nullptr;
        default:
            if (!warnedKind_)
                eng::log::warning("battleM: level kind ", mapCurrent.bossLevel, " creates nothing");
            warnedKind_ = true;
            return nullptr;
    }
    EnemyBase* e = obj ? obj->getComponent<EnemyBase>() : nullptr;
    if (!e) {
        if (obj) {
            eng::log::error("battleM: \"", obj->name(), "\" has no enemy component");
            obj->destroy();
        }
        return nullptr;
    }
    hookUp(e);
    return e;
}

void battleM::hookUp(EnemyBase* e) {
    if (auto* cd = e->gameObject()->getComponent<CharacterDamage>()) {
        cd->onDie.RemoveAllListeners();
        cd->onDie.AddListener([self = eng::Ref<battleM>(this)] {
            if (battleM* b = self.get()) b->whenEnemyDie();
        });
    } else {
        eng::log::error("battleM: \"", e->gameObject()->name(), "\" has no CharacterDamage; it cannot die");
    }
    listEnemies.emplace_back(e);
    e->minAp = mapCurrent.minAp;
    e->maxAp = mapCurrent.maxAp;
    ++createdCount;
    if (auto t = static_cast<size_t>(e->enemyType); t < createdByType.size()) ++createdByType[t];
    int alive = 0;
    for (auto& r : listEnemies) alive += r ? 1 : 0;
    maxAliveCount = std::max(maxAliveCount, alive);
    hooks::call(hooks::status::minimapRefreshEnemies);
}

void battleM::whenEnemyDie() {
    ++killedCount;
    ++LastDataManager::lastAddHistoryKIllNum;
    hooks::call(hooks::status::enemyCounter, killedCount, mapCurrent.enemyCountAll);
    if (killedCount >= mapCurrent.enemyCountAll) {
        win();
        return;
    }
    if (surplusEnemyNum > 0) {
        --surplusEnemyNum;
        startRefill(1, 2.0f);
    }
}

void battleM::startRefill(int count, float delay) {
    pendingRefills_ += count;
    startRoutine(DelayedCreation(count, delay));
}

eng::Routine battleM::DelayedCreation(int count, float delay) {
    co_await eng::waitSeconds(delay);
    pendingRefills_ -= count;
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

void battleM::dropPendingRefills() {
    droppedRefills += pendingRefills_;
    pendingRefills_ = 0;
}

void battleM::SetListEnemies(eng::SceneObject* obj) {
    if (!obj) return;
    EnemyBase* e = obj->getComponent<EnemyBase>();
    listEnemies.erase(std::remove_if(listEnemies.begin(), listEnemies.end(),
                                     [e](const eng::Ref<EnemyBase>& r) { return !r || r.get() == e; }),
                      listEnemies.end());
    hooks::call(hooks::status::minimapRefreshEnemies);
    listDeadEnemy.emplace_back(obj);
}

void battleM::win() {
    if (LastDataManager::bWin || LastDataManager::bPlayerDie) return;
    hooks::call(hooks::results::rewardText, mapCurrent.gold);
    winOrLose(true);
    if (dataBase* db = dataBase::m_this.get()) db->gainGold(mapCurrent.gold);
    hooks::call(hooks::results::rewardGold, mapCurrent.gold);
    hooks::call(hooks::music::win);
}

void battleM::lose() {
    // A time-out and a death in one frame lose once.
    if (LastDataManager::bWin || LastDataManager::bPlayerDie) return;
    LastDataManager::bPlayerDie = true;
    hooks::call(hooks::results::rewardText, mapCurrent.gold / 2);
    std::vector<eng::Ref<EnemyBase>> living = listEnemies;
    for (auto& r : living)
        if (EnemyBase* e = r.get()) e->WhenPlayerDie();
    hooks::call(hooks::music::death);
    winOrLose(false);
}

void battleM::winOrLose(bool isWin) {
    stopAllRoutines();
    dropPendingRefills();
    if (eng::SceneObject* p = playerObj.get()) p->setActive(false);
    if (kit::FPSPlayer* p = m_FPSPlayer.get()) p->seccess();
    hooks::call(hooks::hud::seccess);
    setControlsEnabled(false);
    if (isWin) {
        LastDataManager::bWin = true;
        eng::Time::setTimeScale(0.5f);
        invoke("ShowResultNum", 0.1f);
        invoke("settlementEnterWin", 1.5f);
    } else if (hooks::reviveUsed() || !hooks::reviveHasExtraLife()) {
        invoke("ShowResultNum", 0.1f);
        hooks::call(hooks::results::enter, false);
    } else {
        hooks::call(hooks::revive::enter);
        LastDataManager::winCount = 0;
    }
    if (dataBase* db = dataBase::m_this.get()) db->tempWeapons.fill(0);
    hooks::call(hooks::status::minimapFree);
    hooks::call(hooks::status::timerStop);
    hooks::call(hooks::music::leaveBattle);
}

void battleM::ResumeAfterRevive() {
    LastDataManager::bPlayerDie = false;
    if (hasMap && killedCount >= mapCurrent.enemyCountAll) {
        win();
        return;
    }
    if (droppedRefills > 0) {
        int n = droppedRefills;
        droppedRefills = 0;
        startRefill(n, 2.0f);
    }
}

void battleM::settlementEnterWin() {
    eng::Time::setTimeScale(1.0f);
    hooks::call(hooks::results::enter, true);
    ++LastDataManager::winCount;
}

void battleM::ShowResultNum() {
    hooks::call(hooks::results::headShotText, headShootCount);
    hooks::call(hooks::results::killText,
                std::to_string(killedCount) + "/" + std::to_string(mapCurrent.enemyCountAll));
    dataBase* db = dataBase::m_this.get();
    if (!db) return;
    db->SaveKillNum(LastDataManager::lastAddHistoryKIllNum);
    db->SaveHeadShootNum(LastDataManager::lastAddHistoryHeadShootNum);
    hooks::call(hooks::leaderboards::postHeadShots, db->GetHeadShootNum());
    hooks::call(hooks::leaderboards::postKills, db->GetKillNum());
}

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

void battleM::leaveMap() {
    eng::Time::setTargetFrameRate(30);
    if (eng::SceneObject* c = uiCanvas.get()) c->setActive(false);
    if (eng::SceneObject* p = playerObj.get()) p->setActive(false);
    kit::FPSPlayer* p = m_FPSPlayer.get();
    if (kit::SmoothMouseLook* look = p ? p->MouseLookComponent.get() : nullptr) look->setEnabled(false);
    setLookCursor(false);
    ClearEnemy();
    hooks::call(hooks::status::minimapFree);
    hooks::call(hooks::status::timerStop);
    hooks::call(hooks::music::leaveBattle);
}

void battleM::inspect(eng::Inspector& in) {
    in.readOnly("levelIndex", hasMap ? mapCurrent.levelIndex : -1);
    in.readOnly("bossLevel", mapCurrent.bossLevel);
    in.readOnly("enemyCountAll", mapCurrent.enemyCountAll);
    in("killedCount", killedCount);
    in("headShootCount", headShootCount);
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
