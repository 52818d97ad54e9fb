/*
 * Drives a supply run from start to heal. Init collects the crates and sets the threshold,
 * TriggerCondition starts a run by raising isSkilling, and repeated SkillCast calls steer the
 * agent to currentCrate and strike it within reach. GetSupple then heals the caster, ends the run
 * through SkillCastOver and moves on to the next crate. A run can also end early, when the crate
 * is already broken or the agent has no valid path.
 */
#include "game/enemies/skill_supply.h"

#include <algorithm>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/battle/battle_m.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/enemy_base.h"
#include "kit/damage_receiver.h"

namespace game {

namespace {

bool isCrate(eng::SceneObject* o) {
    if (o->name().find("Crate") == std::string::npos) return false;
    for (auto* c : o->getComponents<eng::Component>())
        if (dynamic_cast<kit::DamageReceiver*>(c)) return true;
    return false;
}

CharacterDamage* damageOf(EnemyBase* eb) {
    return eb ? eb->gameObject()->getComponent<CharacterDamage>() : nullptr;
}

}  // namespace

std::vector<eng::SceneObject*> SkillSupply::findCrates() {
    std::vector<eng::SceneObject*> out;
    std::function<void(eng::SceneObject*)> walk = [&](eng::SceneObject* o) {
        // An inactive or dying object cuts off its whole subtree. Children of a crate are still
        // searched, so nested crates are listed too.
        if (!o->activeInHierarchy() || o->destroyPending()) return;
        if (isCrate(o)) out.push_back(o);
        for (auto& ch : o->children()) walk(ch.get());
    };
    for (eng::Scene* s : eng::Engine::get().scenes().loadedScenes())
        for (auto& r : s->roots()) walk(r.get());
    return out;
}

bool SkillSupply::crateBroken(const eng::SceneObject* crate) {
    if (!crate || crate->destroyPending() || !crate->activeInHierarchy()) return true;
    // One enabled mesh renderer on an active child is enough for the crate to count as whole.
    for (auto* r : crate->getComponentsInChildren<eng::MeshRenderer>(false))
        if (r->enabled()) return false;
    return true;
}

void SkillSupply::onStart() {
    Init();
}

void SkillSupply::Init() {
    enemyBase = gameObject()->getComponent<EnemyBase>();
    crates.clear();
    for (eng::SceneObject* c : findCrates()) crates.emplace_back(c);
    currentCrate = crates.empty() ? nullptr : crates.front().get();
    if (LastDataManager::gameMode == GameMode::NORMAL) {
        if (battleM* bm = battleM::instance.get(); bm && bm->hasMap)
            allHP = static_cast<float>(bm->mapCurrent.enemyHP);
    } else if (LastDataManager::gameMode == GameMode::CLIMB) {
        if (CharacterDamage* cd = damageOf(enemyBase.get())) allHP = cd->hitPoints;
    }
    // allHP must be known by now. In CLIMB it is read from the caster's current hit points, so
    // Init has to run while they are still full. With 1000 hit points the first threshold is 500;
    // if no source was found allHP keeps its earlier value, 0 at first.
    condition = allHP * 0.5f;
}

void SkillSupply::pruneCrates() {
    crates.erase(std::remove_if(crates.begin(), crates.end(),
                                [](const auto& r) { return !r || r->destroyPending(); }),
                 crates.end());
}

bool SkillSupply::CanCast() {
    // A run needs a current crate and is refused when exactly one crate is left in the list.
    if (isSkilling || crates.size() == 1) return false;
    return static_cast<bool>(currentCrate);
}

bool SkillSupply::casterDead() const {
    EnemyBase* eb = enemyBase.get();
    if (!eb || eb->dying()) return true;
    CharacterDamage* cd = damageOf(eb);
    return cd && (cd->isDead() || cd->hitPoints <= 0);
}

void SkillSupply::TriggerCondition(float conditionNum) {
    pruneCrates();
    if (!CanCast()) return;
    // The comparison is strict: at a threshold of 500, a value of 500 starts nothing and 499
    // starts a run.
    if (conditionNum < condition) {
        isSkilling = true;
        if (!currentCrate && !crates.empty()) currentCrate = crates.front().get();
    }
    // Reopens GetSupple, which refuses while bGet is set. This happens whenever CanCast passed,
    // even if the threshold was not crossed.
    bGet = false;
}

void SkillSupply::SkillCast(const std::vector<std::any>& values) {
    // The agent is taken once and kept. The pointer form of any_cast yields null for a value of
    // another type instead of throwing.
    if (!agent && !values.empty())
        if (auto* a = std::any_cast<eng::NavMeshAgent*>(&values[0])) agent = *a;
    EnemyBase* eb = enemyBase.get();
    eng::SceneObject* crate = currentCrate.get();
    if (crateBroken(crate)) {
        // The crate went before the supply was taken: back to the fight, the threshold kept.
        isSkilling = false;
        if (eb) eb->ChangeState(EnemyState::TRACE);
        return;
    }
    eng::NavMeshAgent* a = agent.get();
    // Unlike the broken crate above, a missing agent or invalid path counts as a use and halves
    // the threshold.
    if (!a || a->pathStatus() == eng::NavPathStatus::Invalid) {
        SkillCastOver();
        return;
    }
    eng::Vector3 to = crate->transform().position();
    a->setDestination(to);
    eng::Vector3 at = a->transform().position();
    // Levelling the heights makes the reach test horizontal, so a crate whose origin sits higher
    // or lower can still be reached.
    at.y = to.y;
    // Each call within reach deals the damage again, until crateBroken ends the run or the supply
    // is taken.
    if (eng::Vector3::distance(at, to) < kBreakDistance)
        if (kit::DamageReceiver* r = kit::findDamageReceiver(crate)) {
            kit::DamageInfo hit;
            hit.amount = kBreakDamage;
            hit.attackerPos = a->transform().position();
            hit.point = to;
            hit.attacker = &a->transform();
            r->receiveDamage(hit);
        }
}

void SkillSupply::SkillCastOver() {
    isSkilling = false;
    // Every finished run makes the next one start later: 500, then 250, then 125.
    condition *= 0.5f;
    // A dying enemy keeps its state, so ending the run cannot pull it back into the chase.
    if (EnemyBase* eb = enemyBase.get(); eb && !eb->dying()) eb->ChangeState(EnemyState::TRACE);
}

void SkillSupply::GetSupple() {
    if (bGet) return;
    // A dead boss stays dead: a late pickup must not raise its hit points again.
    if (casterDead()) return;
    // Heals between a third and a half of allHP, capped at allHP. With allHP 900, a caster at 400
    // gains 300 to 450 and ends between 700 and 850, while one at 600 ends at 900.
    if (CharacterDamage* cd = damageOf(enemyBase.get()))
        cd->hitPoints = std::min(allHP, cd->hitPoints + eng::Random::range(allHP / 3, allHP * 0.5f));
    SkillCastOver();
    bGet = true;
    // The used crate leaves the list and the first remaining one becomes the next target.
    auto it = std::find_if(crates.begin(), crates.end(),
                           [&](const auto& r) { return r && r.get() == currentCrate.get(); });
    if (it != crates.end()) {
        crates.erase(it);
        currentCrate = crates.empty() ? nullptr : crates.front().get();
    }
}

// The crate references are not remapped, because onStart runs Init, which fills them afresh for
// the copy.
void SkillSupply::onCloned(const eng::CloneMap& map) {
    map.remap(agent);
    map.remap(enemyBase);
}

void SkillSupply::inspect(eng::Inspector& in) {
    SkillBase::inspect(in);
    in.readOnly("allHP", allHP);
    in.readOnly("bGet", bGet);
    in.readOnly("crates", static_cast<int>(crates.size()));
    in.readOnly("currentCrate", currentCrate ? currentCrate->name() : std::string());
}

}  // namespace game
