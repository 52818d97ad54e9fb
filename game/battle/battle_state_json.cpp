/*
 * Builds a JSON snapshot of the running battle from live scene objects, and can also kill one
 * enemy on request. The snapshot takes the mode and time values first, adds the level, counters,
 * enemies and loose objects while a battleM exists, and then the pools and the player in either
 * case. Small helpers turn one kind of object each into a node. killEnemyForTests counts through
 * the same listEnemies in the same order, so an index into the "enemies" array picks the same
 * enemy as long as the list has not changed in between.
 */
#include "game/battle/battle_state_json.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/battle/battle_m.h"
#include "game/data/game_mode.h"
#include "game/data/last_data_manager.h"
#include "game/battle/game_object_pool_manager.h"
#include "game/enemies/character_damage.h"
#include "game/battle/pool_behaviour.h"
#include "engine/ui/text.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/drop_item_unit.h"
#include "game/enemies/enemy.h"
#include "game/enemies/explosive_object.h"
#include "game/enemies/grenade_object.h"
#include "game/enemies/hp_text.h"
#include "game/enemies/enemy_boss.h"
#include "game/enemies/enemy_zombie.h"
#include "game/enemies/missile_rocket.h"
#include "game/enemies/skill_supply.h"
#include "game/enemies/location_damage.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"
#include "kit/player_weapons.h"
#include "kit/weapon_behavior.h"

namespace game {

namespace {
// Gives a plain array in x, y, z order: (1, 2, 3) becomes [1.0, 2.0, 3.0].
nlohmann::json vec(const eng::Vector3& v) {
    return {v.x, v.y, v.z};
}

nlohmann::json levelJson(const MapInfo& m) {
    return {{"mapIndex", m.mapIndex},
            {"levelIndex", m.levelIndex},
            {"bossLevel", m.bossLevel},
            {"gold", m.gold},
            {"everyLivingCount", m.everyLivingCount},
            {"enemyCountAll", m.enemyCountAll},
            {"limitTime", m.limitTime},
            {"minAp", m.minAp},
            {"maxAp", m.maxAp},
            {"enemyHP", m.enemyHP}};
}

// Writes the fields common to every enemy, then adds keys that depend on the runtime class.
// Readers must expect the boss and zombie keys to be absent on other enemies, not null.
nlohmann::json enemyJson(const EnemyBase& e) {
    nlohmann::json j = {{"type", static_cast<int>(e.enemyType)},
                        {"typeName", enemyTypeName(e.enemyType)},
                        {"state", static_cast<int>(e.state)},
                        {"stateName", enemyStateName(e.state)},
                        {"bAttack", e.bAttack},
                        {"position", vec(e.transform().position())}};
    auto* cd = e.gameObject()->getComponent<CharacterDamage>();
    // A default-constructed json is null, so an enemy without the component reads as "no hit
    // points known" and not as 0.
    j["hitPoints"] = cd ? nlohmann::json(cd->hitPoints) : nlohmann::json();
    // Stays null for an enemy that is not an Enemy or that holds no spawn info.
    nlohmann::json spawn;
    if (auto* soldier = dynamic_cast<const Enemy*>(&e); soldier && soldier->info) {
        const EnemyBornInfo& i = *soldier->info;
        // The position comes from the numbers BornPoint copied when it read the markers, so it is
        // there even if the marker object is gone; only the name then turns null.
        spawn = {{"marker", i.trans ? nlohmann::json(i.trans->name()) : nlohmann::json()},
                 {"position", {i.pos_x, i.pos_y, i.pos_z}}};
    }
    j["spawn"] = spawn;
    if (auto* boss = dynamic_cast<const EnemyBoss*>(&e)) {
        j["damageTotal"] = boss->damageTotal;
        j["damageRun"] = boss->damageRun;
        // "supply" is null for a boss without this component, and its "targetCrate" is null while
        // no crate is selected.
        const SkillSupply* s = boss->gameObject()->getComponent<SkillSupply>();
        j["supply"] = s ? nlohmann::json{{"threshold", s->condition},
                                         {"isSkilling", s->isSkilling},
                                         {"crates", s->crates.size()},
                                         {"targetCrate", s->currentCrate ? nlohmann::json(vec(
                                                                               s->currentCrate->transform().position()))
                                                                         : nlohmann::json()}}
                        : nlohmann::json();
    }
    if (auto* z = dynamic_cast<const EnemyZombie*>(&e)) {
        j["bCanRevive"] = z->bCanRevive;
        j["bRevive"] = z->bRevive;
    }
    // What the body animates from: the animator's state and aim parameters.
    nlohmann::json anim;
    // Null means no animator at all; an empty object means an animator that has neither parameter.
    if (const eng::Animator* a = e.animator.get()) {
        anim = nlohmann::json::object();
        if (a->hasParameter("AniState")) anim["AniState"] = a->getInteger("AniState");
        if (a->hasParameter("ShootDir")) anim["ShootDir"] = a->getFloat("ShootDir");
    }
    j["animator"] = anim;
    return j;
}

// Missiles and rockets in flight: the active members of their pools.
nlohmann::json missilesJson() {
    // Started as an explicit array so that nothing in flight gives [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const char* pool : {PoolBehaviour::missilePoolName, PoolBehaviour::missileCocoPoolName,
                             PoolBehaviour::rocketPoolName}) {
        // Each pool name is also the name of a scene object whose children are the pool's members,
        // which is why a lookup by name reaches them.
        eng::SceneObject* root = eng::SceneObject::find(pool);
        if (!root) continue;
        for (auto& m : root->children()) {
            // GameObjectPool::Remove switches members off when they go back to the queue, so an
            // inactive child is waiting for reuse.
            if (!m->activeSelf()) continue;
            auto* rocket = m->getComponent<MissileRocket>();
            if (rocket && !rocket->flying()) continue;  // exploding: no longer in flight
            // The kind follows the MissileRocket component, not the pool the object was found in.
            list.push_back({{"kind", rocket ? "rocket" : "missile"},
                            {"pool", pool},
                            {"position", vec(m->transform().position())}});
        }
    }
    return list;
}

nlohmann::json explosivesJson() {
    nlohmann::json list = nlohmann::json::array();
    for (ExplosiveObject* e : ExplosiveObject::active())
        list.push_back({{"name", e->gameObject()->name()},
                        {"position", vec(e->transform().position())},
                        {"hitPoints", e->hitPoints},
                        {"alive", !e->detonated},
                        {"grenade", e->gameObject()->getComponent<GrenadeObject>() != nullptr}});
    return list;
}

nlohmann::json pickupsJson() {
    nlohmann::json list = nlohmann::json::array();
    dropItemM* dm = dropItemM::m_this.get();
    // Without a drop manager the result is an empty array, the same as with no pickups lying
    // about.
    if (!dm) return list;
    for (eng::SceneObject* o : dm->pickups())
        if (auto* u = o->getComponent<dropItemUnit>(); u && !u->taken())
            list.push_back({{"kind", u->type},
                            {"kindName", dropItemUnit::typeName(u->type)},
                            {"position", vec(o->transform().position())},
                            {"timeLeft", u->timeLeft()}});
    return list;
}

nlohmann::json numbersJson() {
    nlohmann::json list = nlohmann::json::array();
    for (HPText* h : HPText::alive()) {
        // The label may be gone while the number still lives, in which case the text is an empty
        // string.
        auto* t = h->text.get();
        list.push_back({{"text", t ? t->text() : std::string()},
                        {"headShot", h->bMltyple},
                        {"position", vec(h->transform().position())}});
    }
    return list;
}

nlohmann::json playerJson() {
    kit::FPSPlayer* p = findPlayerComponent();
    // The null pointer converts to a JSON null, so "player" is present but null when the scene has
    // no player.
    if (!p) return nullptr;
    nlohmann::json j = {{"hitPoints", p->hitPoints},
                        {"maximumHitPoints", p->maximumHitPoints},
                        {"dead", p->dead},
                        {"active", p->gameObject()->activeInHierarchy()},
                        {"position", vec(p->transform().position())}};
    kit::PlayerWeapons* pw = p->PlayerWeaponsComponent.get();
    // Without a weapons component all three weapon values are null; with one but no current
    // weapon, the slot is still given and only the two round counts are null.
    kit::WeaponBehavior* w = pw ? pw->current() : nullptr;
    j["weaponSlot"] = pw ? nlohmann::json(pw->currentWeapon) : nlohmann::json();
    j["bulletsLeft"] = w ? nlohmann::json(w->bulletsLeft) : nlohmann::json();
    j["ammo"] = w ? nlohmann::json(w->ammo) : nlohmann::json();
    return j;
}
}  // namespace

nlohmann::json battleStateJson() {
    nlohmann::json j = {{"mode", gameModeName(LastDataManager::gameMode)},
                        {"scene", eng::Engine::get().scenes().activeSceneIndex()},
                        {"timeScale", eng::Time::timeScale()},
                        {"bWin", LastDataManager::bWin},
                        {"bPlayerDie", LastDataManager::bPlayerDie}};
    battleM* bm = battleM::instance.get();
    // Tells the reader whether the battle keys follow: with no battle manager they are left out
    // altogether.
    j["active"] = bm != nullptr;
    if (bm) {
        j["level"] = bm->hasMap ? levelJson(bm->mapCurrent) : nlohmann::json();
        j["killedCount"] = bm->stats.killed;
        j["headShootCount"] = bm->stats.headShots;
        j["surplusEnemyNum"] = bm->surplusEnemyNum;
        j["everyLivingCount"] = bm->everyLivingCount;
        j["createdCount"] = bm->createdCount;
        j["maxAliveCount"] = bm->maxAliveCount;
        j["pendingRefills"] = bm->pendingRefills();
        j["droppedRefills"] = bm->droppedRefills;
        // Empty references are skipped, so positions in this array count existing enemies only,
        // just as killEnemyForTests counts them.
        nlohmann::json enemies = nlohmann::json::array();
        for (auto& r : bm->listEnemies)
            if (EnemyBase* e = r.get()) enemies.push_back(enemyJson(*e));
        j["enemies"] = std::move(enemies);
        j["missiles"] = missilesJson();
        j["explosives"] = explosivesJson();
        j["pickups"] = pickupsJson();
        j["numbers"] = numbersJson();
    }
    // Read outside the battle block because the pools hang on their own instance. GetLiveCount
    // also drops destroyed entries from the pool's list, so taking a snapshot tidies that list.
    nlohmann::json pools = nlohmann::json::object();
    if (PoolBehaviour* pb = PoolBehaviour::instance.get())
        if (GameObjectPoolManager* m = pb->poolManager.get())
            for (auto& [name, pool] : m->poolDic)
                pools[name] = {{"live", pool->GetLiveCount()}, {"queued", pool->GetQueueCount()}};
    j["pools"] = std::move(pools);
    j["player"] = playerJson();
    return j;
}

// Builds a single player hit and sends it through the normal damage components, so the death takes
// the same path as a real shot.
bool killEnemyForTests(int index, bool headShot) {
    battleM* bm = battleM::instance.get();
    if (!bm || index < 0) return false;
    int i = 0;
    // Walks a copy, so changes to listEnemies caused by the damage cannot disturb this loop.
    for (auto& r : std::vector<eng::Ref<EnemyBase>>(bm->listEnemies)) {
        EnemyBase* e = r.get();
        if (!e) continue;
        // Empty references were passed over above and do not use up a number: with A, empty, B, C
        // in the list, index 2 picks C.
        if (i++ != index) continue;
        kit::FPSPlayer* p = findPlayerComponent();
        kit::DamageInfo shot;
        shot.amount = 1e6f;
        shot.direction = {0, 0, 1};
        // Five units back along world z and 1.6 up, which agrees with the +z direction above
        // whichever way the enemy faces.
        shot.attackerPos = e->transform().position() + eng::Vector3{0, 1.6f, -5};
        shot.attacker = p ? &p->transform() : nullptr;
        shot.isPlayer = true;
        // The first part whose head flag matches takes the hit, and the result is true whatever
        // that part's ApplyDamage does.
        for (auto* part : e->gameObject()->getComponentsInChildren<LocationDamage>(true))
            if (part->head() == headShot) {
                part->ApplyDamage(shot);
                return true;
            }
        // Reached when no part matches, for example a head shot on an enemy without a head part;
        // the hit then goes to the body as a whole and its own answer is returned.
        if (auto* cd = e->gameObject()->getComponent<CharacterDamage>()) return cd->ApplyDamage(shot);
        return false;
    }
    return false;
}

}  // namespace game
