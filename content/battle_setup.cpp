/*
 * Installs the battle's damage and hit rules, then queues the work that needs scene objects. One
 * queued builder hangs the object pools and their templates on the persistent root, and the other
 * puts the battle components on the parts of a battle scene. The rifle soldier's template is
 * completed with its components in code before the pools receive it. The driver commands
 * registered at the end report the battle's state.
 */
#include "content/battle_setup.h"

#include <string>

#include "content/scene_hooks.h"
#include "content/templates/resource_paths.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/driver_commands.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "game/battle/battle_m.h"
#include "game/battle/battle_state_json.h"
#include "game/battle/born_point.h"
#include "game/battle/game_object_pool_manager.h"
#include "game/battle/pool_behaviour.h"
#include "game/enemies/animator_event_by_clip.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/enemy.h"
#include "game/enemies/gun_base.h"
#include "game/enemies/location_damage.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/player_damage.h"
#include "game/enemies/remove_body.h"
#include "game/enemies/weapon_hits.h"
#include "kit/npc_ai.h"

namespace content {

using eng::SceneObject;

namespace {

// Asks whether the clip exists before loading it, so a missing sound leaves the field that takes
// it null.
eng::AudioClipPtr clip(const std::string& path) {
    if (!eng::Resources::has<eng::AudioClip>(path)) return nullptr;
    return eng::Resources::load<eng::AudioClip>(path);
}

SceneObject* load(const char* path) {
    return eng::Resources::loadTemplate(path);
}

// Damage multiplier of a hit box by its bone: the head counts double, limbs less.
float partMultiplier(const std::string& bone) {
    // The head is matched by its whole name, while the limbs below are matched by a part of
    // theirs, which covers left and right alike.
    if (bone == "HeadBox" || bone == "Head") return 2.0f;
    // Tested before the plain names, because "LowerArm" also contains "Arm". RightLowerArm gives
    // 0.7 here, RightUpperArm falls through to 0.8, and Chest matches nothing and gives 1.0.
    if (bone.find("LowerArm") != std::string::npos || bone.find("LowerLeg") != std::string::npos) return 0.7f;
    if (bone.find("Arm") != std::string::npos || bone.find("Leg") != std::string::npos) return 0.8f;
    return 1.0f;
}

}  // namespace

// Adds the soldier's components to the template and links them to its child objects, which are
// found by name or path, so renaming a child in the template breaks its link here. A null template
// is ignored, and one that already has an Enemy is left as it is, so a second call adds nothing
// twice.
void makeRifleSoldier(SceneObject* tpl) {
    if (!tpl || tpl->getComponent<game::Enemy>()) return;
    float scale = tpl->transform().localScale().y;
    auto* ai = tpl->addComponent<kit::AI>();
    // The eye height is 1.6 at scale 1 and grows with the template: a vertical scale of 1.5 gives
    // 2.4.
    ai->eyeHeight = 1.6f * scale;
    tpl->addComponent<game::GunAK>();
    auto* attack = tpl->addComponent<game::NPCAttack>();
    attack->burstShots = 3;   // a short burst per firing pass
    attack->randomShots = 3;  // plus up to two more
    attack->firesnd = clip("Audio/Shot_EnemyRifle");
    attack->rayPoint = tpl->findChild("rayPoint");
    attack->muzzleFlashTransform =
        tpl->findChild("Model/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/AK/Muzzle");
    auto* damage = tpl->addComponent<game::CharacterDamage>();
    damage->removeBody = true;
    damage->bodyStayTime = 8;
    damage->dieSound = clip("Audio/ZombieBeHit");
    auto* remover = tpl->addComponent<game::RemoveBody>();
    // Attached but switched off; nothing in this function enables it.
    remover->setEnabled(false);
    auto* soldier = tpl->addComponent<game::Enemy>();
    soldier->enemyType = game::EnemyType::WITH_AK;
    soldier->rayPoint = tpl->findChild("rayPoint");
    soldier->canvasInfoObj = tpl->findChild("CanvasInfo");
    soldier->glasses = tpl->findChild("Model/Hips/Spine/Chest/Neck/Head/glasses");
    soldier->scarf = tpl->findChild("Model/Hips/Spine/Chest/Neck/scarf");
    soldier->body = tpl->findChild("Model");
    soldier->enemyAudio = tpl->getComponent<eng::AudioSource>();
    if (auto* agent = tpl->getComponent<eng::NavMeshAgent>()) {
        soldier->agent = agent;
        // Patrol legs end once within half a metre of the waypoint.
        if (agent->stoppingDistance <= 0) agent->stoppingDistance = 0.5f;
    } else {
        eng::log::warning("battle: the rifle soldier template has no navigation agent; it will not move");
    }
    SceneObject* model = tpl->findChild("Model");
    if (model) {
        soldier->animator = model->getComponent<eng::Animator>();
        // Goes on the model, the same object the animator is taken from, not on the template's
        // root.
        model->addComponent<game::AnimatorEventByClip>();
    } else {
        eng::log::error("battle: the rifle soldier template has no \"Model\"");
    }
    eng::AudioClipPtr headShot = clip("Audio/HeadShot");
    int parts = 0;
    for (auto* c : tpl->getComponentsInChildren<eng::Collider>(true)) {
        SceneObject* o = c->gameObject();
        // Only colliders on the Enemy layer become hit boxes. The second test keeps an object with
        // several colliders from getting more than one damage component, and such repeats are not
        // counted in parts.
        if (o->layer() != eng::Layers::Enemy || o->getComponent<game::LocationDamage>()) continue;
        auto* part = o->addComponent<game::LocationDamage>();
        part->AIComponent = ai;
        part->damageMultiplier = partMultiplier(o->name());
        // Narrower than the double damage rule: a part named "Head" also counts double but gets no
        // head-shot sound.
        if (o->name() == "HeadBox") part->headShot = headShot;
        ++parts;
    }
    if (parts == 0) eng::log::error("battle: the rifle soldier template has no hit boxes");
}

// Safe to call again: the guard matters because the builder lists only grow, and a second pass
// would queue both builders twice and wrap the "state" command around itself.
void setupBattle() {
    static bool done = false;
    if (done) return;
    done = true;
    game::installPlayerDamageRules();
    game::installWeaponHitRules();

    // Only queued here. The templates load when the builder runs with the persistent root, not
    // during this call.
    persistentRootBuilders().push_back([](SceneObject* root) {
        SceneObject* o = SceneObject::create("PoolBehaviour", root);
        o->addComponent<game::GameObjectPoolManager>();
        auto* pools = o->addComponent<game::PoolBehaviour>();
        SceneObject* rifle = load(paths::kEnemyRifle);
        // The template is changed in place, before the pools get it. If it failed to load, the
        // null passes through here unharmed and enemyPrefab stays null.
        makeRifleSoldier(rifle);
        pools->enemyPrefab = rifle;
        pools->enemyRocket = load(paths::kEnemyRocket);
        // The ranged zombie takes index 0 and the melee ones follow from index 1 in the order of
        // their path list, so reordering that list changes which index means which zombie.
        pools->enemyZombie = {load(paths::kZombieRanged)};
        for (const char* p : paths::kZombieMelee) pools->enemyZombie.emplace_back(load(p));
        pools->enemyZombieBoss = load(paths::kZombieBoss);
        pools->enemyZombieBossRanged = load(paths::kZombieBossRanged);
        pools->bossPrefab = load(paths::kBoss);
        pools->loadingPointPrefab = load(paths::kLoadingPoint);
        pools->pointRedPrefab = load(paths::kPointRed);
        pools->pointCanPrefab = load(paths::kCan);
        pools->pointCratePrefab = load(paths::kCrate);
        pools->hpTextPrefab = load(paths::kHPText);
        pools->missilePrefab = load(paths::kMissileZombie);
        pools->missileCocoPrefab = load(paths::kMissileCoco);
        pools->rocketPrefab = load(paths::kRocket);
    });
    battleSceneBuilders().push_back([](BattleSceneParts& s) {
        // A scene may come without either part; the missing one is skipped.
        if (s.bornPoint) s.bornPoint->addComponent<game::BornPoint>();
        if (s.battleM) s.battleM->addComponent<game::battleM>();
    });

    // The driver: the battle beside the shared state.
    const eng::DriverCommands::Handler* prev = eng::DriverCommands::find("state");
    // Copies the earlier handler before the same name is registered again below, so the new one
    // can call it without relying on the pointer into the registry.
    eng::DriverCommands::Handler shared = prev ? *prev : eng::DriverCommands::Handler{};
    eng::DriverCommands::add("state", [shared](const nlohmann::json& req) {
        // With no earlier handler the reply starts as an empty object. The battle's entry is added
        // last and replaces one of the same name.
        nlohmann::json j = shared ? shared(req) : nlohmann::json::object();
        j["battle"] = game::battleStateJson();
        return j;
    });
    eng::DriverCommands::add("battle", [](const nlohmann::json&) { return game::battleStateJson(); });
#ifdef VS_DEVELOPER
    eng::DriverCommands::add("kill_enemy", [](const nlohmann::json& req) {
        // An empty request means a body kill of enemy 0. An index that yields no kill is reported
        // as a driver error, not as a false result.
        int index = req.value("index", 0);
        bool head = req.value("head", false);
        if (!game::killEnemyForTests(index, head))
            throw eng::DriverError("no living enemy " + std::to_string(index));
        return nlohmann::json(true);
    });
#endif
}

}  // namespace content
