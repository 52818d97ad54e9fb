/*
 * Feeds the battle's health bar, counters and auto-fire switch into widgets looked up once at
 * creation. Health arrives by two paths: setHp redraws the label and bar, while heart records a
 * hit and decides on the heartbeat without redrawing. Both write m_hp and measure against hpMax,
 * which setHp can also raise. SetAuto keeps the profile, LastDataManager and the attack button in
 * step.
 */
#include "game/battle/top_left_battle_ui.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/find_component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/battle_stats.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "kit/input_control.h"

namespace game {

void topLeftBattleUI::onCreate() {
    m_this = this;
    auto* o = gameObject();
    hpNumber = eng::findComponent<eng::Text>(o, "hp/number", "topLeftBattleUI");
    hpGreen = eng::findComponent<eng::Image>(o, "hp/green", "topLeftBattleUI");
    // The full width must be read before setHp first resizes the bar, as later widths are a share
    // of it.
    if (hpGreen) hpOrgLength = hpGreen->rectTransform()->sizeDelta().x;
    enemyText = eng::findComponent<eng::Text>(o, "enemy/Text", "topLeftBattleUI");
    bulletText = eng::findComponent<eng::Text>(o, "bullet/Text", "topLeftBattleUI");
    if (!toggleAutoMaticFire) toggleAutoMaticFire = eng::findComponent<eng::Toggle>(o, "autoFire", "topLeftBattleUI");
    m_hp = hpMax;
}

void topLeftBattleUI::onStart() {
    auto* db = dataBase::m_this.get();
    if (auto* t = toggleAutoMaticFire.get()) {
        // Set silently and before the listener is added, so loading the choice does not run
        // SetAuto and write it back.
        t->setIsOnWithoutNotify(db ? db->GetAutoMaticFire() == 1 : t->isOn());
        LastDataManager::isAutoMaticFire = t->isOn();
        t->onValueChanged.addListener(eng::Ref<topLeftBattleUI>(this), &topLeftBattleUI::SetAuto);
    }
    if (battleUI* hud = battleUI::instance.get()) hud->SetAttackButtonState(!LastDataManager::isAutoMaticFire);
}

void topLeftBattleUI::onDestroy() {
    if (m_this.get() == this) m_this.reset();
}

void topLeftBattleUI::SetAuto(bool on) {
    if (auto* db = dataBase::m_this.get()) db->SetAutoMaticFire(on ? 1 : 0);
    LastDataManager::isAutoMaticFire = on;
    if (battleUI* hud = battleUI::instance.get()) hud->SetAttackButtonState(!on);
    if (!on) {
        if (auto* input = kit::InputControl::instance.get()) input->releaseFire();
    }
}

std::string topLeftBattleUI::hpLabel(float number) {
    if (!std::isfinite(number)) return "0";
    char buf[32];
    // %g drops trailing zeros and keeps six significant digits: 57.5 stays 57.5, 100.0 becomes
    // 100.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(number));
    return buf;
}

eng::Color topLeftBattleUI::barColor(float number, float maximum) {
    // As fractions, so that 60 of 100 is exactly the 0.6 threshold.
    const float f = maximum > 0 ? number / maximum : 0.0f;
    if (f >= 0.6f) return kHealthy;
    if (f < 0.2f) return kCritical;
    return kHurt;
}

// max is an increase, not the new maximum: with hpMax 100, setHp(120, 20) makes it 120 and fills
// the bar, and a max of 0 leaves it alone.
void topLeftBattleUI::setHp(float number, float max) {
    if (std::isfinite(max)) hpMax += max;
    if (!(hpMax > 0)) hpMax = 100;  // a broken maximum would divide by zero
    if (!std::isfinite(number) || number < 0) number = 0;
    m_hp = number;
    if (auto* t = hpNumber.get()) t->setText(hpLabel(number));
    if (auto* bar = hpGreen.get()) {
        auto* rt = bar->rectTransform();
        rt->setSizeDelta({number * hpOrgLength / hpMax, rt->sizeDelta().y});
        // The earlier fade must stop first, or two tweens would set the colour of one image. The
        // captured Ref lets the callbacks cope with an image destroyed mid-fade.
        eng::Tween::kill(bar);
        eng::Ref<eng::Image> ref(bar);
        eng::Tween::to(
            bar, [ref] { return ref ? ref->color() : eng::Color::white(); },
            [ref](eng::Color c) {
                if (ref) ref->setColor(c);
            },
            barColor(number, hpMax), kColorSeconds)
            .setEase(eng::Ease::Linear);
    }
}

// Only the first threshold at or below the health before the hit counts. With hpMax 100, 55 minus
// 10 falls under a half and plays; 45 minus 10 stays above a fifth and does not; 55 minus 50
// crosses both yet plays once.
void topLeftBattleUI::heart(float hp, float damage) {
    m_hp = hp - damage;
    if (!(hpMax > 0)) return;
    const float before = hp / hpMax;
    float threshold;
    if (before >= 0.5f) {
        threshold = 0.5f;
    } else if (before >= 0.2f) {
        threshold = 0.2f;
    } else {
        return;
    }
    if ((hp - damage) / hpMax < threshold) {
        if (auto* music = bgmusicM::instance.get()) music->playHeartBeat();
    }
}

void topLeftBattleUI::ResetHpBar() {
    // Back to 100 first, because setHp adds to hpMax and would otherwise keep a raised maximum.
    hpMax = 100;
    setHp(100, 0);
}

void topLeftBattleUI::showKills(const BattleStats& stats) {
    if (auto* t = enemyText.get()) t->setText(std::to_string(stats.killed) + "/" + std::to_string(stats.total));
}

void topLeftBattleUI::setBulletNumber(int number, int max) {
    if (auto* t = bulletText.get()) t->setText(std::to_string(number) + "/" + std::to_string(max));
}

void topLeftBattleUI::setBulletShow(bool show) {
    if (auto* t = bulletText.get()) t->setEnabled(show);
}

void topLeftBattleUI::inspect(eng::Inspector& in) {
    in("hpOrgLength", hpOrgLength);
    in("hpMax", hpMax);
    in("m_hp", m_hp);
}

}  // namespace game
