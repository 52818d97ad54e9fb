/*
 * Turns bare enemy and projectile templates into working ones by adding components and linking
 * them to named child objects. makeEnemyKind finds the template's entry by name and picks a maker;
 * each maker adds its attack parts through commonParts, then its behaviour, whose shared fields
 * behaviourParts fills, and last the animation-event link. The child paths are fixed strings, so
 * renaming a bone or prop in a template breaks the link. Most missing pieces are only logged or
 * left null, and the template is still finished.
 */
#include "content/setup/enemy_kinds.h"

#include <string>

#include "content/templates/templates.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "game/enemies/animator_event_by_boss.h"
#include "game/enemies/animator_event_by_clip.h"
#include "game/enemies/animator_event_by_rocket.h"
#include "game/enemies/animator_event_by_zombie.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/damage_number_canvas.h"
#include "game/enemies/enemy_boss.h"
#include "game/enemies/enemy_clips.h"
#include "game/enemies/enemy_rocket.h"
#include "game/enemies/enemy_zombie_ranged.h"
#include "game/enemies/gun_base.h"
#include "game/enemies/location_damage.h"
#include "game/enemies/missile_rocket.h"
#include "game/enemies/missile_zombie.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/remove_body.h"
#include "game/enemies/skill_supply.h"
#include "game/battle/pool_behaviour.h"
#include "kit/kit_layers.h"
#include "kit/npc_ai.h"

namespace content {

using eng::SceneObject;
using game::EnemyType;

namespace {

// Full path from the template root to the right hand; weapon, muzzle and throw point lookups
// append to it.
const std::string kHand = "Model/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand";
const std::string kLeftHand = "Model/Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand";
constexpr int kRocketsPerLoad = 3;

// Null for a sound that is not registered, so a missing clip leaves its field empty.
eng::AudioClipPtr clip(const std::string& path) {
    if (!eng::Resources::has<eng::AudioClip>(path)) return nullptr;
    return eng::Resources::load<eng::AudioClip>(path);
}

// Damage multiplier of a hit box by its bone: the head counts double, limbs less.
float partMultiplier(const std::string& bone) {
    if (bone == "HeadBox" || bone == "Head") return 2.0f;
    // The lower limbs must be tested first, because "RightLowerArm" also contains "Arm". It gets
    // 0.7 here, "RightUpperArm" falls through to 0.8, and a name with neither, such as "Chest",
    // ends at 1.0.
    if (bone.find("LowerArm") != std::string::npos || bone.find("LowerLeg") != std::string::npos) return 0.7f;
    if (bone.find("Arm") != std::string::npos || bone.find("Leg") != std::string::npos) return 0.8f;
    return 1.0f;
}

// What every kind has: the kit AI, the attack component, the damage
// receivers and the body remover.
game::NPCAttack* commonParts(SceneObject* tpl, const char* kind) {
    float scale = tpl->transform().localScale().y;
    auto* ai = tpl->addComponent<kit::AI>();
    // Eye height follows the template's vertical scale: at scale 1.5 the eyes sit at 2.4.
    ai->eyeHeight = 1.6f * scale;
    auto* attack = tpl->addComponent<game::NPCAttack>();
    attack->rayPoint = tpl->findChild("rayPoint");
    auto* damage = tpl->addComponent<game::CharacterDamage>();
    damage->removeBody = true;
    damage->bodyStayTime = 8;
    damage->dieSound = clip("Audio/ZombieBeHit");
    // Added switched off, so the component is present from the start but idle until something
    // enables it.
    tpl->addComponent<game::RemoveBody>()->setEnabled(false);
    eng::AudioClipPtr headShot = clip("Audio/HeadShot");
    int parts = 0;
    for (auto* c : tpl->getComponentsInChildren<eng::Collider>(true)) {
        SceneObject* o = c->gameObject();
        // Only colliders on the Enemy layer become hit boxes. The second test also keeps an object
        // with two colliders from getting two receivers.
        if (o->layer() != kit::layers::Enemy || o->getComponent<game::LocationDamage>()) continue;
        auto* part = o->addComponent<game::LocationDamage>();
        part->AIComponent = ai;
        part->damageMultiplier = partMultiplier(o->name());
        // The name must be exactly "HeadBox" to count as a head hit; "Head" gets the double
        // multiplier but not this flag or sound.
        if (o->name() == "HeadBox") {
            part->isHead = true;
            part->headShot = headShot;
        }
        ++parts;
    }
    // Only reported: the enemy is still completed, but no receiver was added to pass hits on to
    // its AI.
    if (parts == 0) eng::log::error("battle: the ", kind, " template has no hit boxes");
    return attack;
}

// The behaviour's shared fields: eyes, canvas, voice, agent, animator.
void behaviourParts(SceneObject* tpl, game::EnemyBase* e, EnemyType type, const char* kind) {
    e->enemyType = type;
    e->canvasInfoObj = tpl->findChild("CanvasInfo");
    // A canvas that already has the component keeps its own headTop; otherwise the canvas's local
    // height on the template is recorded.
    if (SceneObject* canvas = e->canvasInfoObj.get(); canvas && !canvas->getComponent<game::DamageNumberCanvas>())
        canvas->addComponent<game::DamageNumberCanvas>()->headTop = canvas->transform().localPosition().y;
    e->enemyAudio = tpl->getComponent<eng::AudioSource>();
    // The agent is optional here. A stopping distance already set on the template is kept, and
    // only zero or less is replaced.
    if (auto* agent = tpl->getComponent<eng::NavMeshAgent>()) {
        e->agent = agent;
        // Legs end once within half a metre of their point.
        if (agent->stoppingDistance <= 0) agent->stoppingDistance = 0.5f;
    } else {
        eng::log::warning("battle: the ", kind, " template has no navigation agent; it will not move");
    }
    if (SceneObject* model = tpl->findChild("Model"))
        e->animator = model->getComponent<eng::Animator>();
    else
        eng::log::error("battle: the ", kind, " template has no \"Model\"");
}

// The link goes on "Model", the same object whose Animator behaviourParts stores. Without a
// "Model" nothing is added, and behaviourParts has already logged the error.
template <class Link>
void linkEvents(SceneObject* tpl) {
    if (SceneObject* model = tpl->findChild("Model")) model->addComponent<Link>();
}

// Shared by both soldiers, since the rocket soldier's behaviour is also a game::Enemy. The
// accessories are looked up by path and may be absent.
void soldierOutfit(SceneObject* tpl, game::Enemy* e) {
    e->rayPoint = tpl->findChild("rayPoint");
    e->glasses = tpl->findChild("Model/Hips/Spine/Chest/Neck/Head/glasses");
    e->scarf = tpl->findChild("Model/Hips/Spine/Chest/Neck/scarf");
    e->body = tpl->findChild("Model");
}

void makeRifleSoldier(SceneObject* tpl) {
    tpl->addComponent<game::GunAK>();
    game::NPCAttack* attack = commonParts(tpl, "rifle soldier");
    // Together with the next line this gives bursts of 3 to 5 shots.
    attack->burstShots = 3;   // a short burst per firing pass
    attack->randomShots = 3;  // plus up to two more
    attack->firesnd = clip("Audio/Shot_EnemyRifle");
    attack->muzzleFlashTransform = tpl->findChild(kHand + "/AK/Muzzle");
    auto* soldier = tpl->addComponent<game::Enemy>();
    behaviourParts(tpl, soldier, EnemyType::WITH_AK, "rifle soldier");
    soldierOutfit(tpl, soldier);
    linkEvents<game::AnimatorEventByClip>(tpl);
}

void makeRocketSoldier(SceneObject* tpl) {
    auto* gun = tpl->addComponent<game::GunRocket>();
    // The magazine starts full, with 3 of 3 rockets.
    gun->bulletTotal = gun->bulletCurrent = kRocketsPerLoad;
    // The returned attack component is not needed: unlike the rifle soldier, this one gets no
    // firing sound or muzzle on it, and its launch point is set on the behaviour below.
    commonParts(tpl, "rocket soldier");
    auto* soldier = tpl->addComponent<game::EnemyRocket>();
    behaviourParts(tpl, soldier, EnemyType::WITH_ROCKET, "rocket soldier");
    soldierOutfit(tpl, soldier);
    soldier->rocket = tpl->findChild(kHand + "/RPG");
    soldier->rocketPoint = tpl->findChild(kHand + "/RPG/Muzzle/rocketPoint");
    if (!soldier->rocketPoint) eng::log::warning("battle: the rocket soldier has no \"rocketPoint\"; rockets leave its feet");
    linkEvents<game::AnimatorEventByRocket>(tpl);
}

void makeZombie(SceneObject* tpl, EnemyType type, bool ranged) {
    game::NPCAttack* attack = commonParts(tpl, "zombie");
    // The same flag picks the attack style here and the behaviour class below, so the two cannot
    // disagree.
    attack->isMeleeAttack = !ranged;
    auto* sounds = tpl->addComponent<game::EnemyClips>();
    sounds->attack0 = clip("Audio/ZombieAttack0");
    sounds->attack1 = clip("Audio/ZombieAttack1");
    sounds->attack2 = clip("Audio/ZombieAttack2");
    sounds->behit = clip("Audio/ZombieBeHit");
    // Both classes are handled through the EnemyZombie pointer, so the fields below are filled in
    // the same way for either.
    game::EnemyZombie* z = ranged ? tpl->addComponent<game::EnemyZombieRanged>() : tpl->addComponent<game::EnemyZombie>();
    behaviourParts(tpl, z, type, "zombie");
    z->rayPoint = tpl->findChild("rayPoint");
    z->body = tpl->findChild("Model");
    z->enemyAudioClips = sounds;
    // Looked up for melee zombies too, where a null is expected; only the ranged kind warns about
    // it.
    z->throwPoint = tpl->findChild(kHand + "/throwPoint");
    // A melee zombie never throws: a hit sends it charging (not into the walk-fire it lacks).
    if (!ranged) z->toAttackRangedDis = 0;
    if (ranged && !z->throwPoint) eng::log::warning("battle: the ranged zombie has no \"throwPoint\"; it cannot throw");
    linkEvents<game::AnimatorEventByZombie>(tpl);
}

void makeBoss(SceneObject* tpl) {
    game::NPCAttack* attack = commonParts(tpl, "boss");
    attack->firesnd = clip("Audio/Shot_EnemyRifle");
    // The attack component gets the right-hand rifle's muzzle only; the left rifle is known to the
    // behaviour alone.
    attack->muzzleFlashTransform = tpl->findChild(kHand + "/AK_Right/Muzzle");
    tpl->addComponent<game::SkillSupply>();
    auto* boss = tpl->addComponent<game::EnemyBoss>();
    behaviourParts(tpl, boss, EnemyType::BOSS, "boss");
    boss->akRight = tpl->findChild(kHand + "/AK_Right");
    boss->akLeft = tpl->findChild(kLeftHand + "/AK_Left");
    boss->mesh = tpl->findChild("Model");
    boss->rayPoint = tpl->findChild("rayPoint");
    linkEvents<game::AnimatorEventByBoss>(tpl);
}

}  // namespace

void makeEnemyKind(SceneObject* tpl) {
    // Each behaviour added here derives from EnemyBase, so this one check recognises a finished
    // template of any kind.
    if (!tpl || tpl->getComponent<game::EnemyBase>()) return;
    const std::string& name = tpl->name();
    const EnemyTemplateInfo* info = nullptr;
    for (const auto& t : enemyTemplates()) {
        std::string p = t.path;
        // Compares the last path segment with the template's name: "a/b/Boss" gives "Boss". For a
        // path without a slash, rfind returns npos, adding 1 wraps to 0, and the whole string is
        // compared. There is no early exit, so the last match wins.
        if (p.substr(p.rfind('/') + 1) == name) info = &t;
    }
    if (!info) {
        eng::log::error("battle: \"", name, "\" is not an enemy template");
        return;
    }
    switch (static_cast<EnemyType>(info->enemyType)) {
        case EnemyType::WITH_AK:
            makeRifleSoldier(tpl);
            break;
        case EnemyType::WITH_ROCKET:
            makeRocketSoldier(tpl);
            break;
        case EnemyType::ZOMBIE:
        case EnemyType::ZOMBIEBOSS:
        case EnemyType::ZOMBIEBOSSRANGE: {
            // Whether a zombie throws is read from the animation kind, not from the enemy type,
            // which is passed on unchanged.
            bool ranged = info->kind == anim::Kind::RangedZombie || info->kind == anim::Kind::ZombieBossRanged;
            makeZombie(tpl, static_cast<EnemyType>(info->enemyType), ranged);
            break;
        }
        case EnemyType::BOSS:
            makeBoss(tpl);
            break;
    }
}

void makeProjectiles(SceneObject* missile, SceneObject* missileCoco, SceneObject* rocket) {
    // Both missiles fly with the same component. Only the second is given another pool name; the
    // first keeps the component's default.
    if (missile && !missile->getComponent<game::MissileZombie>()) missile->addComponent<game::MissileZombie>();
    if (missileCoco && !missileCoco->getComponent<game::MissileZombie>())
        missileCoco->addComponent<game::MissileZombie>()->poolName = game::PoolBehaviour::missileCocoPoolName;
    if (rocket && !rocket->getComponent<game::MissileRocket>()) {
        auto* r = rocket->addComponent<game::MissileRocket>();
        // A rocket without an audio source still gets its flight, but no explosion sound is
        // attached.
        if (auto* src = rocket->getComponent<eng::AudioSource>()) {
            src->clip = clip("Audio/Explosion");
            r->aSource = src;
        }
    }
}

}  // namespace content
