/*
 * Builds the world that battle and enemy tests run in, then offers helpers to populate it, step it
 * and read its log. SetUp clears static game state, opens a preferences store in a temporary
 * directory, starts collecting log lines, lays the floor and installs the damage rules; TearDown
 * undoes this so that tests don't affect each other. A test adds the pieces it needs with the make
 * helpers, or calls startBattle for a whole level, then moves time on with frames or seconds.
 * Managers find much of their data through statics and the scene, so the pieces have to be in
 * place before the first frame runs.
 */
#pragma once
// A small battlefield for the battle and enemy tests: a floor, the player rig,
// a marker tree, the pool facade with a plain rifle-soldier template (no
// navigation, no animation), a level row and a fresh profile store.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/screens/screens.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/battle/battle_m.h"
#include "game/battle/born_point.h"
#include "game/battle/game_object_pool_manager.h"
#include "game/battle/pool_behaviour.h"
#include "game/battle/revive.h"
#include "game/battle/settlement.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/data/level_data.h"
#include "game/enemies/animator_event_by_clip.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/drop_item_unit.h"
#include "game/enemies/enemy.h"
#include "game/enemies/gun_base.h"
#include "game/enemies/location_damage.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/player_damage.h"
#include "game/enemies/remove_body.h"
#include "game/enemies/weapon_hits.h"
#include "kit/fps_player.h"
#include "kit/kit_layers.h"
#include "kit/npc_ai.h"
#include "kit/player_rig.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"
#include "kit/weapon_behavior.h"

namespace game::test {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 60.0f;

// Input for makeEditor: where one enemy marker stands and its patrol points, all in world
// coordinates. An empty patrol list is allowed.
struct EnemyMarker {
    eng::Vector3 pos;
    std::vector<eng::Vector3> patrols;
};

class BattleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vs-battle-XXXXXX").string();
        // mkdtemp writes the unique name over the XXXXXX in place, so it needs a mutable string,
        // and tmp can be set only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        tmp = tmpl;
        // Statics outlive a fixture, so they are cleared here as well as in TearDown, whatever ran
        // before.
        eng::App::reset();
        eng::Prefs::open((tmp / "prefs.db").string());
        LastDataManager::Reset();
        LevelData::levelDataInfos.clear();
        // A fixed seed makes random choices repeat from run to run.
        eng::Random::seed(7);
        eng::log::setStderrLevel(eng::LogLevel::Error);
        // Info lines go to infos, which infoCount searches, and the rest go to logs, which logged
        // searches. The callback captures this, so TearDown has to remove it before the fixture is
        // destroyed.
        logId = eng::log::addListener([this](eng::LogLevel level, const std::string& m) {
            if (level != eng::LogLevel::Info)
                logs.push_back(m);
            else
                infos.push_back(m);
        });
        floor = eng::SceneObject::create("Floor");
        // The box is 1 high and centred at -0.5, which puts the walking surface at y = 0.
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<eng::BoxCollider>(eng::Vector3{400, 1, 400});
        installPlayerDamageRules();
        installWeaponHitRules();
    }

    void TearDown() override {
        eng::log::removeListener(logId);
        eng::log::setStderrLevel(eng::LogLevel::Info);
        // The hooks are static, so any left set here would still run in the next test.
        kit::FPSPlayer::hooks() = {};
        kit::WeaponBehavior::hooks() = {};
        kit::PlayerWeapons::hooks() = {};
        LevelData::levelDataInfos.clear();
        LastDataManager::Reset();
        // A test may have slowed or paused time, and the scale is global.
        eng::Time::setTimeScale(1.0f);
        // The store closes before its directory is deleted below.
        eng::Prefs::close();
        eng::App::reset();
        // With an error code, remove_all reports a failed clean-up there instead of throwing out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }

    // ---- The screens ----
    // The results screen and the revive offer, as the game builds them.
    settlement* makeScreens() {
        // The pointer returned comes from a static and is read after the canvas is built, so
        // building has to come first.
        auto* root = eng::SceneObject::create("Screens");
        content::screens::buildResultsCanvas(root);
        return settlement::m_this.get();
    }

    // ---- The level table ----
    void addLevel(int live, int all, int gold = 300, int bossLevel = 0, int hp = 100) {
        LevelDataInfo r;
        r.map = 1;
        // Rows number themselves from the table size: the first call adds level 1, the second
        // level 2.
        r.level = static_cast<int>(LevelData::levelDataInfos.size()) + 1;
        r.bossLevel = bossLevel;
        r.enemyNumLive = live;
        r.enemyNumAll = all;
        r.enemyHP = hp;
        r.enemyDamageMin = 2;
        r.enemyDamageMax = 3;
        r.time_ = 120;
        r.goldReward = gold;
        LevelData::levelDataInfos.push_back(r);
    }

    // ---- The player ----
    kit::PlayerRig makePlayer(const eng::Vector3& foot = {0, 0.02f, 0}) {
        auto* player = eng::SceneObject::create("FPS Player");
        player->setTag("Player");
        player->setLayer(kit::layers::Player);
        // The default foot height of 0.02 starts the player just above the floor, not sunk into
        // it. The camera goes 1.6 above the feet.
        player->transform().setPosition(foot);
        auto* cam = eng::SceneObject::create("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition(foot + eng::Vector3{0, 1.6f, 0});
        // Tags, layer and positions are set before the rig is built from the two objects. The rig
        // is also kept in the fixture, because player() reads it and has nothing useful to return
        // until this has run.
        rig = kit::buildPlayerRig(player, cam);
        return rig;
    }
    kit::FPSPlayer* player() const { return rig.fpsPlayer; }

    // ---- The profile ----
    dataBase* makeProfile() {
        auto* o = eng::SceneObject::create("Profile");
        return o->addComponent<dataBase>();
    }

    // ---- Markers ----
    // "Editor"/"BornPoint"/{"Player","Enemy","Can","Crate"}.
    eng::SceneObject* makeEditor(const std::vector<eng::Vector3>& players,
                                 const std::vector<EnemyMarker>& enemies, int cans = 0, int crates = 0) {
        auto* editor = eng::SceneObject::create("Editor");
        auto* born = eng::SceneObject::create("BornPoint", editor);
        auto* p = eng::SceneObject::create("Player", born);
        auto* e = eng::SceneObject::create("Enemy", born);
        auto* c = eng::SceneObject::create("Can", born);
        auto* k = eng::SceneObject::create("Crate", born);
        for (size_t i = 0; i < players.size(); ++i)
            eng::SceneObject::create("P" + std::to_string(i), p)->transform().setPosition(players[i]);
        // Each marker gets a child "Enemy" at its own position and a "patrols" child holding w0,
        // w1 and so on. Waypoints are set in world space after parenting, so they don't shift with
        // the marker.
        for (size_t i = 0; i < enemies.size(); ++i) {
            auto* m = eng::SceneObject::create("E" + std::to_string(i), e);
            m->transform().setPosition(enemies[i].pos);
            eng::SceneObject::create("Enemy", m)->transform().setLocalPosition({});
            auto* pat = eng::SceneObject::create("patrols", m);
            for (size_t j = 0; j < enemies[i].patrols.size(); ++j)
                eng::SceneObject::create("w" + std::to_string(j), pat)
                    ->transform()
                    .setPosition(enemies[i].patrols[j]);
        }
        // Cans stand 3 apart at z = -20 and crates at z = -25, on the opposite side of the origin
        // from the enemies that enemyLine puts along +z.
        for (int i = 0; i < cans; ++i)
            eng::SceneObject::create("C" + std::to_string(i), c)
                ->transform()
                .setPosition({float(i) * 3, 0, -20});
        for (int i = 0; i < crates; ++i)
            eng::SceneObject::create("K" + std::to_string(i), k)
                ->transform()
                .setPosition({float(i) * 3, 0, -25});
        return editor;
    }
    // n enemy markers on a line along +z, 10 units apart, starting 20 units out.
    std::vector<EnemyMarker> enemyLine(int n, float start = 20, float step = 10) {
        std::vector<EnemyMarker> v;
        // With the defaults, n = 3 gives z = 20, 30 and 40, without patrol points.
        for (int i = 0; i < n; ++i) v.push_back({{0, 0, start + step * static_cast<float>(i)}, {}});
        return v;
    }
    BornPoint* makeBornPoint() {
        return eng::SceneObject::create("BornPoint Slot")->addComponent<BornPoint>();
    }

    // ---- The soldier template and the pools ----
    eng::SceneObject* soldierTemplate() {
        // Built once per test and then shared, so the pools and spawnSoldier use the same
        // template. A change a test makes to it reaches the soldiers instantiated later, not those
        // already standing.
        if (soldier) return soldier;
        soldier = eng::SceneObject::createTemplate("EnemyAK");
        soldier->setLayer(kit::layers::NPCs);
        soldier->addComponent<kit::AI>();
        soldier->addComponent<GunAK>();
        soldier->addComponent<NPCAttack>();
        auto* cd = soldier->addComponent<CharacterDamage>();
        cd->bodyStayTime = 5;
        auto* rb = soldier->addComponent<RemoveBody>();
        // Added switched off, so a living soldier carries the component without it running.
        rb->setEnabled(false);
        auto* e = soldier->addComponent<Enemy>();
        e->enemyType = EnemyType::WITH_AK;
        auto* ray = eng::SceneObject::create("rayPoint", soldier);
        // At 0.5 forward the point is clear of the soldier's own boxes, which reach no further
        // than 0.13 from the centre line.
        ray->transform().setLocalPosition({0, 1.6f, 0.5f});
        eng::SceneObject::create("Model", soldier)->addComponent<AnimatorEventByClip>();
        eng::SceneObject::create("shadow", soldier);
        auto* head = eng::SceneObject::create("HeadBox", soldier);
        head->setLayer(kit::layers::Enemy);
        // The head box covers heights 1.56 to 1.84 and the chest box 0.9 to 1.5, so they don't
        // overlap and a level shot meets one or the other.
        head->transform().setLocalPosition({0, 1.7f, 0});
        head->addComponent<eng::BoxCollider>(eng::Vector3{0.25f, 0.28f, 0.26f});
        auto* hl = head->addComponent<LocationDamage>();
        // The head has its own multiplier and hit sound; the chest below keeps the component's
        // defaults, so tests can tell the two apart.
        hl->damageMultiplier = 2;
        // 64 silent samples, about 3 ms, give a real clip without loading an asset.
        hl->headShot = eng::AudioClip::fromSamples("HeadShot", std::vector<float>(64, 0.0f), 1, 22050);
        auto* chest = eng::SceneObject::create("Chest", soldier);
        chest->setLayer(kit::layers::Enemy);
        chest->transform().setLocalPosition({0, 1.2f, 0});
        chest->addComponent<eng::BoxCollider>(eng::Vector3{0.4f, 0.6f, 0.25f});
        chest->addComponent<LocationDamage>();
        return soldier;
    }
    // The drop manager with a plain template of each pickup kind (a trigger
    // sphere, a body and its dropItemUnit); not yet awake.
    dropItemM* makeDropManager() {
        auto* o = eng::SceneObject::create("DropItemM");
        eng::SceneObject::create("root", o);
        auto* dm = o->addComponent<dropItemM>();
        for (int k = 0; k < 6; ++k) {
            auto* p = eng::SceneObject::createTemplate("Pickup" + std::to_string(k));
            p->setLayer(kit::layers::Pickup);
            p->addComponent<eng::SphereCollider>(0.6f)->setTrigger(true);
            p->addComponent<eng::Rigidbody>();
            // The type equals the template's index in objs, so k must stay in step with the order
            // of the emplace_back calls.
            p->addComponent<dropItemUnit>()->type = k;
            dm->objs.emplace_back(p);
        }
        return dm;
    }
    PoolBehaviour* makePools() {
        auto* o = eng::SceneObject::create("Pools");
        o->addComponent<GameObjectPoolManager>();
        auto* pb = o->addComponent<PoolBehaviour>();
        // Assigned after the component is added, so no frame should be stepped before makePools
        // returns.
        pb->enemyPrefab = soldierTemplate();
        return pb;
    }

    // ---- A whole Normal battle ----
    // A player at the origin, two player markers near it, `markers` enemy
    // markers out along +z, the pools, a level row, the managers; runs the
    // first frame.
    battleM* startBattle(int live, int all, int markers = 10, int gold = 300) {
        // The level row, mode, profile, player, markers and pools all come before battleM, whose
        // first frame runs at the end. Create anything else that frame must see before calling
        // this. The results and revive screens are not built here; makeScreens does that.
        addLevel(live, all, gold);
        LastDataManager::gameMode = GameMode::NORMAL;
        makeProfile();
        makePlayer();
        makeEditor({{0, 0.02f, 0}, {1, 0.02f, 0}}, enemyLine(markers));
        makePools();
        makeBornPoint();
        auto* bm = eng::SceneObject::create("battleM")->addComponent<battleM>();
        frames(1);
        return bm;
    }

    // A player's shot (a blast when `explosion`).
    static kit::DamageInfo shot(float amount, bool explosion = false) {
        kit::DamageInfo d;
        d.amount = amount;
        // The shot flies along +z from eye height at the origin, which matches startBattle's
        // player and its line of enemies.
        d.direction = {0, 0, 1};
        d.attackerPos = {0, 1.6f, 0};
        d.isPlayer = true;
        d.isExplosion = explosion;
        return d;
    }
    // Kills an enemy as a player's shot would (on the head when `head`).
    void kill(EnemyBase* e, bool head = false) {
        // The ASSERT macros return from the function on failure, which is why this returns void.
        // They leave only kill itself, so the calling test carries on unless it checks.
        ASSERT_NE(e, nullptr);
        if (head) {
            auto* box = e->gameObject()->findChild("HeadBox");
            ASSERT_NE(box, nullptr);
            // A head kill goes through the head box's LocationDamage, so head-shot handling takes
            // part; a body kill goes straight to CharacterDamage. The 1e6 is far beyond the
            // default 100 health.
            box->getComponent<LocationDamage>()->ApplyDamage(shot(1e6f));
            return;
        }
        auto* cd = e->gameObject()->getComponent<CharacterDamage>();
        ASSERT_NE(cd, nullptr);
        cd->ApplyDamage(shot(1e6f));
    }
    // A soldier standing at `pos` facing +z, awake (its first frame has run).
    Enemy* spawnSoldier(const eng::Vector3& pos, float yaw = 0) {
        // Instantiates the template directly, without the pools or a battleM, so this soldier is
        // not added to listEnemies here.
        auto* o = eng::SceneObject::instantiate(soldierTemplate(), pos, eng::Quaternion::euler(0, yaw, 0));
        frames(1);
        return o->getComponent<Enemy>();
    }
    EnemyBase* firstAlive(battleM* bm) {
        // Entries can be empty references, so each is tested before use. With no enemy left the
        // result is null, which kill reports as a failed assertion.
        for (auto& r : bm->listEnemies)
            if (r) return r.get();
        return nullptr;
    }
    int alive(battleM* bm) {
        int n = 0;
        for (auto& r : bm->listEnemies) n += r ? 1 : 0;
        return n;
    }

    void frames(int n, float dt = kDt) {
        // Every step gets the same dt, so results don't depend on how fast the machine is.
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // Adding 0.5 rounds to the nearest frame. 0.1 s is 6 frames, but a quotient of 5.9999 would be
    // cut to 5 without it.
    void seconds(float s, float dt = kDt) { frames(static_cast<int>(s / dt + 0.5f), dt); }

    bool logged(const std::string& part) const {
        // Searches everything except Info lines by substring; use infoCount for those.
        for (const auto& e : logs)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    int infoCount(const std::string& part) const {
        int n = 0;
        for (const auto& e : infos) n += e.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    // Declared first, so it is destroyed last, after the log vectors. TearDown has already removed
    // the listener by then, so lines logged during engine shutdown can't reach vectors that are
    // gone.
    eng::Engine engine;
    fs::path tmp;
    eng::SceneObject* floor = nullptr;
    // Null until soldierTemplate first runs, which is how that method knows whether to build.
    eng::SceneObject* soldier = nullptr;
    kit::PlayerRig rig;
    std::vector<std::string> logs, infos;
    int logId = 0;
};

}  // namespace game::test
