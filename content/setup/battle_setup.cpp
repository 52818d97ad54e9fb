/*
 * Queues the work that turns laid-out scenes into a playable battle, and registers the driver
 * commands that inspect it. Little is built in the call itself: one builder later fills the object
 * pools on the persistent root, another adds components to each battle scene's slots. The pool
 * builder equips templates in place before handing them to the pools, so what the pools hold is
 * already playable.
 */
#include "content/setup/battle_setup.h"

#include <string>

#include "content/setup/combat_props.h"
#include "content/setup/enemy_kinds.h"
#include "content/scene_hooks.h"
#include "content/templates/resource_paths.h"
#include "engine/core/driver_commands.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "game/battle/battle_m.h"
#include "game/battle/battle_state_json.h"
#include "game/battle/born_point.h"
#include "game/battle/game_object_pool_manager.h"
#include "game/battle/pool_behaviour.h"
#include "game/enemies/player_damage.h"
#include "game/enemies/weapon_hits.h"

namespace content {

using eng::SceneObject;

namespace {

SceneObject* load(const char* path) {
    return eng::Resources::loadTemplate(path);
}

}  // namespace

void setupBattle() {
    // A second pass would queue both builders again and wrap the "state" command around itself, so
    // the flag is set before any other work.
    static bool done = false;
    if (done) return;
    done = true;
    game::installPlayerDamageRules();
    game::installWeaponHitRules();

    persistentRootBuilders().push_back([](SceneObject* root) {
        // Explosives, grenades, pickups and numbers get their game parts (once, after every template and sound is known).
        setupCombatProps();
        SceneObject* o = SceneObject::create("PoolBehaviour", root);
        o->addComponent<game::GameObjectPoolManager>();
        auto* pools = o->addComponent<game::PoolBehaviour>();
        // Every enemy template made playable with its kind's components.
        auto enemy = [](const char* path) {
            // The template itself is changed, not a copy, and a null from the load goes through
            // makeEnemyKind unharmed.
            SceneObject* tpl = load(path);
            makeEnemyKind(tpl);
            return tpl;
        };
        pools->enemyPrefab = enemy(paths::kEnemyRifle);
        pools->enemyRocket = enemy(paths::kEnemyRocket);
        // The braces replace the whole list, so the ranged zombie is entry 0 and the melee kinds
        // follow from 1 in the order of kZombieMelee.
        pools->enemyZombie = {enemy(paths::kZombieRanged)};
        for (const char* p : paths::kZombieMelee) pools->enemyZombie.emplace_back(enemy(p));
        pools->enemyZombieBoss = enemy(paths::kZombieBoss);
        pools->enemyZombieBossRanged = enemy(paths::kZombieBossRanged);
        pools->bossPrefab = enemy(paths::kBoss);
        pools->loadingPointPrefab = load(paths::kLoadingPoint);
        pools->pointRedPrefab = load(paths::kPointRed);
        pools->pointCanPrefab = load(paths::kCan);
        pools->pointCratePrefab = load(paths::kCrate);
        pools->hpTextPrefab = load(paths::kHPText);
        pools->missilePrefab = load(paths::kMissileZombie);
        pools->missileCocoPrefab = load(paths::kMissileCoco);
        pools->rocketPrefab = load(paths::kRocket);
        // Reads back the three projectile fields, so it has to come after they are assigned.
        makeProjectiles(pools->missilePrefab.get(), pools->missileCocoPrefab.get(), pools->rocketPrefab.get());
    });
    battleSceneBuilders().push_back([](BattleSceneParts& s) {
        if (s.bornPoint) s.bornPoint->addComponent<game::BornPoint>();
        if (s.battleM) s.battleM->addComponent<game::battleM>();
    });

    // The driver: the battle beside the shared state.
    const eng::DriverCommands::Handler* prev = eng::DriverCommands::find("state");
    // Copied by value because the next statement registers "state" again, and the lambda must not
    // depend on the table entry that prev points to. With no earlier handler the copy is empty,
    // and the reply starts from an empty object.
    eng::DriverCommands::Handler shared = prev ? *prev : eng::DriverCommands::Handler{};
    eng::DriverCommands::add("state", [shared](const nlohmann::json& req) {
        nlohmann::json j = shared ? shared(req) : nlohmann::json::object();
        j["battle"] = game::battleStateJson();
        return j;
    });
    eng::DriverCommands::add("battle", [](const nlohmann::json&) { return game::battleStateJson(); });
#ifdef VS_DEVELOPER
    eng::DriverCommands::add("kill_enemy", [](const nlohmann::json& req) {
        const int index = static_cast<int>(eng::intArg(req, "index", 0, 1 << 20, 0));
        bool head = req.value("head", false);
        // A false result means nothing was killed, and it becomes a driver error naming the index
        // instead of a false reply.
        if (!game::killEnemyForTests(index, head))
            throw eng::DriverError("no living enemy " + std::to_string(index));
        return nlohmann::json(true);
    });
#endif
}

}  // namespace content
