/*
 * Connects the kit's player component to the game through a set of hooks, and kills players who
 * touch a DieCollider. The hooks scale incoming damage, refresh the hit point displays, trigger
 * the hit effect and vibration, and report a death to the rules of the current mode. Each hook
 * looks up its manager when it runs and skips it if absent, so installation does not depend on the
 * battle or its UI existing yet.
 */
#include "game/enemies/player_damage.h"

#include <cmath>

#include "engine/core/app.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/battle/battle_m.h"
#include "game/battle/climb_rules.h"
#include "game/battle/top_left_battle_ui.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/health_text.h"
#include "kit/fps_player.h"

namespace game {

float defendedDamage(float damage, float defencePercentage) {
    if (defencePercentage == 0) return damage;
    // Defence divides rather than subtracts, so a positive value never brings damage to zero: 100
    // damage at 0.25 leaves 80, and at 1 leaves 50.
    return damage / (1 + defencePercentage);
}

int shownHitPoints(float hitPoints) {
    // Under the default rounding mode 1.5 and 2.5 both show as 2, and 0.5 shows as 0, so a player
    // with a fraction of a point left can read as 0.
    return static_cast<int>(std::nearbyint(hitPoints));
}

namespace {
// The health bar shows whole hit points; the health text holds them too.
void showHitPoints(const kit::FPSPlayer& p) {
    const float shown = static_cast<float>(shownHitPoints(p.hitPoints));
    if (HealthText* t = HealthText::current.get()) t->healthGui = shown;
    if (topLeftBattleUI* ui = topLeftBattleUI::m_this.get()) ui->setHp(shown, 0);
}
}  // namespace

void installPlayerDamageRules() {
    auto& h = kit::FPSPlayer::hooks();
    h.onStart = [](kit::FPSPlayer& p) { showHitPoints(p); };
    // Modes other than CLIMB pass the damage through unchanged.
    h.adjustDamage = [](kit::FPSPlayer&, float damage) {
        if (LastDataManager::gameMode != GameMode::CLIMB) return damage;
        return defendedDamage(damage, climbKeep().defencePercentage);
    };
    h.onDamaged = [](kit::FPSPlayer&, float before, float damage) {
        if (topLeftBattleUI* ui = topLeftBattleUI::m_this.get()) ui->heart(before, damage);
        if (dataBase* db = dataBase::m_this.get(); db && db->GetVibrate() > 0) eng::App::vibrate();
    };
    h.onHitPointsChanged = [](kit::FPSPlayer& p) { showHitPoints(p); };
    // A death in a mode other than NORMAL or CLIMB is not reported to any battle here.
    h.onDie = [](kit::FPSPlayer&) {
        if (LastDataManager::gameMode == GameMode::NORMAL) {
            if (battleM* bm = battleM::instance.get()) bm->lose();
        } else if (LastDataManager::gameMode == GameMode::CLIMB) {
            if (ClimbRules* rules = climbRules()) rules->lose();
        }
    };
}

// Shared by solid contacts and triggers, so the volume works with either kind of collider. The tag
// test leaves enemies and props alone.
void DieCollider::touch(eng::SceneObject* o) {
    if (!o || !o->compareTag("Player")) return;
    if (auto* p = o->getComponent<kit::FPSPlayer>()) p->ApplyDamage(10000.0f, nullptr, false);
}

void DieCollider::onContactEnter(const eng::Collision& c) {
    touch(c.otherObject);
}
void DieCollider::onTriggerEnter(eng::Collider& other) {
    touch(other.gameObject());
}

}  // namespace game
